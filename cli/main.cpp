#include "cli/commandline.h"
#include "lsp/server.h"
#include "ui/clipboardkeeper.h"

#include <cstdio>
#include <cstring>

#if defined(TARNWELL_WINDOW_MODULE)
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// Where the window module is: beside the program in the build tree, under the library folder
// once installed.
int runWindowModule(int argc, char *argv[])
{
    std::string dir;
    if (char *self = realpath("/proc/self/exe", nullptr)) {
        dir = self;
        std::free(self);
        dir.erase(dir.rfind('/'));
    }
    std::string tried;
    for (const char *relative :
        { "/" TARNWELL_WINDOW_MODULE, "/" TARNWELL_WINDOW_MODULE_DIR "/" TARNWELL_WINDOW_MODULE }) {
        const std::string path = dir + relative;
        // Its functions are bound as they are first called: most of the toolkit's never are, and
        // binding them all before the window starts cost a millisecond of every start.
        if (void *module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL)) {
            using WindowMain = int (*)(int, char **);
            if (auto windowMain = reinterpret_cast<WindowMain>(dlsym(module, "tarnwellWindowMain")))
                return windowMain(argc, argv);
        }
        tried += std::string("; ") + dlerror();
    }
    std::fprintf(stderr, "tarnwell: cannot load its window%s\n", tried.c_str());
    return 1;
}

} // namespace
#else
#include "ui/windowmain.h"
#endif

int main(int argc, char *argv[])
{
    // The clipboard keeper is the window module's: the program starts itself as one.
    const bool keeper = argc > 1 && std::strcmp(argv[1], tarnwell::kKeepClipboardArgument) == 0;
    if (argc > 1 && std::strcmp(argv[1], "--lsp") == 0)
        return tarnwell::lsp::runLanguageServer(argc, argv);
    if (!keeper && tarnwell::wantsCommandLine(argc, argv))
        return tarnwell::runCommandLine(argc, argv);
#if defined(TARNWELL_WINDOW_MODULE)
    return runWindowModule(argc, argv);
#else
    return tarnwellWindowMain(argc, argv);
#endif
}
