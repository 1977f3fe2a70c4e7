// What a process holds that the library and its simulated GPU might add to: its threads
// and the objects loaded into it (every link namespace's).
#ifndef VEXA_TESTS_COMMON_PROCESSSTATE_H
#define VEXA_TESTS_COMMON_PROCESSSTATE_H

#include <dirent.h>

#include <fstream>
#include <istream>
#include <sstream>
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

// The files of the shared objects loaded in the process, in every link namespace (which
// dl_iterate_phdr does not show): one entry per loaded object, since each maps the start
// of its file once, so an object loaded twice is listed twice.
inline std::vector<std::string> loadedObjects() {
    std::vector<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset device inode path
        std::istringstream fields(line);
        std::string address, perms, offset, device, inode, path;
        fields >> address >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        if (offset.find_first_not_of('0') == std::string::npos && path.find(".so") != std::string::npos)
            files.push_back(path);
    }
    return files;
}

}  // namespace vexatest

#endif
