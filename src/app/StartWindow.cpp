#include "app/StartWindow.h"

#include "app/WindowEntry.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The program's own folder, links followed, ending in the path delimiter; empty when the system
// does not say.
std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || size_t(length) == path.size())
        return {};
    path.resize(size_t(length));
    return path.substr(0, path.rfind('/') + 1);
}

[[noreturn]] void CannotOpen(const char* why) {
    std::fprintf(stderr, "pellacorn: cannot open the window: %s\n", why);
    std::exit(1);
}

} // namespace

void StartWindow(int argc, char* argv[]) {
    const std::string folder = ProgramFolder();
    // A bare name would have the loader search LD_LIBRARY_PATH and the system's folders, which
    // may hold another program's library of that name.
    if (folder.empty())
        CannotOpen("the program's own folder is unknown");
    const std::string library = folder + WindowLibraryName;
    // Each function bound when first called, as the program's own are: binding them all at once
    // took a tenth longer to open the window.
    void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        CannotOpen(::dlerror());
    const auto run =
        reinterpret_cast<decltype(&PellacornRunWindow)>(::dlsym(handle, WindowEntryName));
    if (run == nullptr)
        CannotOpen(::dlerror());
    run(argc, argv);
    std::abort(); // the window ends the process itself and never comes back here
}
