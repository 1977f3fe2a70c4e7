// What a process holds that the library and its simulated GPU might add to: its threads
// and the objects loaded into it (every link namespace's).
#ifndef VEXA_TESTS_COMMON_PROCESSSTATE_H
#define VEXA_TESTS_COMMON_PROCESSSTATE_H

#include <dirent.h>
#include <link.h>

#include <string>
#include <vector>

namespace vexatest {

// The process's threads, as /proc lists them.
inline int threadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// The files of the loaded objects, one entry per loaded object (an object loaded twice,
// into two link namespaces, is listed twice); the program itself and the kernel's vDSO,
// which have no file name, are left out.
inline std::vector<std::string> loadedObjects() {
    std::vector<std::string> files;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &files);
    return files;
}

}  // namespace vexatest

#endif
