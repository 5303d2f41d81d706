#pragma once
#include <string>
#include <vector>

// A fresh folder that is the working directory while the object lives, as a game folder is
// for the engine; removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return folder; }
    // The names in the folder, hidden ones included, in name order.
    std::vector<std::string> entries() const;

private:
    std::string folder;
    std::string previous;
};
