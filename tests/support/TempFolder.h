#pragma once
#include <string>
#include <vector>

// The names in a folder, hidden ones included, in name order.
std::vector<std::string> folderEntries(const std::string& path);

// A fresh folder that is the working directory while the object lives, as a game folder is
// for the engine; removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return folder; }
    std::vector<std::string> entries() const { return folderEntries(folder); }

private:
    std::string folder;
    std::string previous;
};
