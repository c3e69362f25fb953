# The file managers' menus on a file: a Dolphin service menu and a Nemo action for each item, the
# extension for Files (Nautilus), and the file type of a first piece, on which Dolphin offers to
# join. Written into PELLACORN_MENUS_DIR while configuring, from the templates in packaging/menus
# and the one table of their texts in every language, packaging/menus/texts.ini.

set(PELLACORN_MENUS_SOURCE ${PROJECT_SOURCE_DIR}/packaging/menus)
set(PELLACORN_MENUS_DIR ${PROJECT_BINARY_DIR}/packaging/menus)
set(PELLACORN_PIECE_TYPE application/x-pellacorn-piece)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PELLACORN_MENUS_SOURCE}/texts.ini ${PELLACORN_MENUS_SOURCE}/dolphin.desktop.in
    ${PELLACORN_MENUS_SOURCE}/nemo_action.in ${PELLACORN_MENUS_SOURCE}/nautilus.py.in
    ${PELLACORN_MENUS_SOURCE}/piece-type.xml.in)

# Each section of texts.ini becomes PELLACORN_TEXTS_<section>: its "locale=text" lines in order.
file(STRINGS ${PELLACORN_MENUS_SOURCE}/texts.ini lines ENCODING UTF-8)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[(.+)\\]$")
        set(section ${CMAKE_MATCH_1})
    elseif(line MATCHES "^[A-Za-z_]+=.")
        list(APPEND PELLACORN_TEXTS_${section} "${line}")
    endif()
endforeach()

# Writes into `out` the texts of `section` as `format` lays out each one: `format` is a regular
# expression replacement of "locale=text", with \\1 the locale and \\2 the text; `untranslated`
# lays out the English text, which serves every other language. The lines go one below the other.
function(pellacorn_texts section untranslated format out)
    set(result)
    foreach(entry IN LISTS PELLACORN_TEXTS_${section})
        if(entry MATCHES "^en=")
            string(REGEX REPLACE "^(en)=(.*)$" "${untranslated}" entry "${entry}")
        else()
            string(REGEX REPLACE "^([A-Za-z_]+)=(.*)$" "${format}" entry "${entry}")
        endif()
        list(APPEND result "${entry}")
    endforeach()
    list(JOIN result "\n" result)
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Each item: its section of texts.ini, the command that the file follows, the file type on which
# Dolphin shows it, and the names on which Nemo does (any file but a folder, or a first piece).
set(items split join checksum)
set(commands "pellacorn" "pellacorn" "pellacorn --checksum")
set(types application/octet-stream ${PELLACORN_PIECE_TYPE} application/octet-stream)
set(nemo_names nodirs .001 nodirs)
set(PELLACORN_DOLPHIN_MENUS)
set(PELLACORN_NEMO_ACTIONS)
set(labels)
foreach(item PELLACORN_MENU_COMMAND PELLACORN_MENU_MIME_TYPE PELLACORN_MENU_EXTENSIONS
        IN ZIP_LISTS items commands types nemo_names)
    set(PELLACORN_MENU_ITEM ${item})
    pellacorn_texts(${item} "Name=\\2" "Name[\\1]=\\2" PELLACORN_MENU_NAMES)
    configure_file(${PELLACORN_MENUS_SOURCE}/dolphin.desktop.in
        ${PELLACORN_MENUS_DIR}/dolphin/pellacorn-${item}.desktop @ONLY)
    configure_file(${PELLACORN_MENUS_SOURCE}/nemo_action.in
        ${PELLACORN_MENUS_DIR}/nemo/pellacorn-${item}.nemo_action @ONLY)
    list(APPEND PELLACORN_DOLPHIN_MENUS ${PELLACORN_MENUS_DIR}/dolphin/pellacorn-${item}.desktop)
    list(APPEND PELLACORN_NEMO_ACTIONS ${PELLACORN_MENUS_DIR}/nemo/pellacorn-${item}.nemo_action)

    # The texts hold no quote or backslash that Python would read otherwise.
    if(PELLACORN_TEXTS_${item} MATCHES "[\"\\\\]")
        message(FATAL_ERROR "texts.ini: a text of [${item}] holds a quote or a backslash")
    endif()
    pellacorn_texts(${item} "        \"\\1\": \"\\2\"," "        \"\\1\": \"\\2\"," entries)
    list(APPEND labels "    \"${item}\": {\n${entries}\n    },")
endforeach()
list(JOIN labels "\n" PELLACORN_MENU_LABELS)
set(PELLACORN_FILES_EXTENSION ${PELLACORN_MENUS_DIR}/nautilus/pellacorn.py)
configure_file(${PELLACORN_MENUS_SOURCE}/nautilus.py.in ${PELLACORN_FILES_EXTENSION} @ONLY)

if(PELLACORN_TEXTS_piece MATCHES "[<&]")
    message(FATAL_ERROR "texts.ini: a text of [piece] holds a character that XML reads otherwise")
endif()
pellacorn_texts(piece "    <comment>\\2</comment>" "    <comment xml:lang=\"\\1\">\\2</comment>"
    PELLACORN_PIECE_COMMENTS)
set(PELLACORN_PIECE_TYPE_FILE ${PELLACORN_MENUS_DIR}/mime/pellacorn.xml)
configure_file(${PELLACORN_MENUS_SOURCE}/piece-type.xml.in ${PELLACORN_PIECE_TYPE_FILE} @ONLY)
