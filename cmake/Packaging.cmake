# Where `cmake --install` puts Pellacorn, and the Debian package that cpack builds from it.

include(GNUInstallDirs)

# A program folder of its own, as the program reads its Langs folder from beside the executable.
set(PELLACORN_INSTALL_DIR lib/pellacorn)
set(PELLACORN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PELLACORN_IMAGES_DIR ${PROJECT_SOURCE_DIR}/src/window/images)

install(TARGETS pellacorn RUNTIME DESTINATION ${PELLACORN_INSTALL_DIR})
# The window's library, which the program loads from its own folder when it opens the window.
install(TARGETS pellacorn_window_module LIBRARY DESTINATION ${PELLACORN_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Langs/ DESTINATION ${PELLACORN_INSTALL_DIR}/Langs
    FILES_MATCHING PATTERN "*.ini")

# The launcher on PATH is a relative link, so the installed tree can move as a whole; the program
# resolves the link to find its Langs folder.
file(RELATIVE_PATH PELLACORN_LAUNCHER_TARGET /${CMAKE_INSTALL_BINDIR}
    /${PELLACORN_INSTALL_DIR}/pellacorn)
set(PELLACORN_LAUNCHER ${CMAKE_CURRENT_BINARY_DIR}/launcher/pellacorn)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/launcher)
file(CREATE_LINK ${PELLACORN_LAUNCHER_TARGET} ${PELLACORN_LAUNCHER} SYMBOLIC)
install(FILES ${PELLACORN_LAUNCHER} DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PELLACORN_PACKAGING_DIR}/pellacorn.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pellacorn)
install(FILES ${PELLACORN_PACKAGING_DIR}/${PELLACORN_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELLACORN_PACKAGING_DIR}/${PELLACORN_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Each file manager's menu in the folder where it looks for one (cmake/FileManagerMenus.cmake),
# and the first piece's file type, which Debian's shared-mime-info takes in when installed.
install(FILES ${PELLACORN_DOLPHIN_MENUS} DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
install(FILES ${PELLACORN_NEMO_ACTIONS} DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(FILES ${PELLACORN_FILES_EXTENSION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/nautilus-python/extensions)
install(FILES ${PELLACORN_PIECE_TYPE_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size IN ITEMS 16 32 48 256)
    install(FILES ${PELLACORN_IMAGES_DIR}/icon-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME pellacorn.png)
endforeach()
install(FILES ${PELLACORN_IMAGES_DIR}/icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME pellacorn.svg)

# Debian keeps the manual page and the changelog compressed, without a time stamp inside. They are
# compressed while configuring, so that an install needs no build step of its own.
set(PELLACORN_GZIP_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PELLACORN_GZIP_DIR})
foreach(name IN ITEMS pellacorn.1 changelog)
    set(source ${PELLACORN_PACKAGING_DIR}/${name})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    execute_process(COMMAND gzip -9nc ${source}
        OUTPUT_FILE ${PELLACORN_GZIP_DIR}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${PELLACORN_GZIP_DIR}/pellacorn.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PELLACORN_PACKAGING_DIR}/copyright ${PELLACORN_GZIP_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellacorn)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellacorn)
set(CPACK_PACKAGE_VENDOR Orbelline)
set(CPACK_PACKAGE_CONTACT "Orbelline <pellacorn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split files into numbered pieces and join them back")
# Written as the lines of the package's long description, which dpkg shows as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Pellacorn is a small desktop tool that cuts a file into numbered pieces of"
    "a chosen size, joins such a set of pieces back into one file, and shows the"
    "MD5 checksum of a file. Splits, joins and checksums run side by side while"
    "the window stays usable. The window speaks the language picked from the"
    "language files shipped beside the program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pellacorn.example.org/)
# dpkg-shlibdeps works out the libraries; the window's Tahoma comes with Wine's fonts. The
# libraries of the recovery files, gf-complete's Galois-field arithmetic and zlib's CRC-32, are
# named too, and libcrypto's, which the program loads at its first digest, where no tool sees it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, libgf-complete1, libssl3, zlib1g")
# Qt's Wayland plugin runs the window natively in a Wayland session (without it, through
# Xwayland). The platform themes show the desktop's own file chooser: GTK's on GNOME, Xfce,
# Cinnamon and MATE, and the desktop portal's where Qt is asked for it (KDE Plasma). Qt's own
# translations put its dialogs and buttons into the window's language. python3-nautilus loads the
# menu items of Files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, qt6-gtk-platformtheme, qt6-xdgdesktopportal-platformtheme, qt6-translations-l10n, python3-nautilus")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
