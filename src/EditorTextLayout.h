#pragma once
// Where the editor's texts go so that each is whole inside the window: word wrapping, and the
// help split into two columns at a scale that fits. Pure layout: widths come from the caller.
#include <functional>
#include <string>
#include <vector>

// Width in pixels of a text drawn at a scale.
using TextWidth = std::function<int(const std::string& text, float scale)>;

// The lines of text (line ends kept as breaks) with words moved to a new line where the line
// would pass maxWidth at the given scale, indented as their line. A word wider than the box
// stands alone on its line.
std::vector<std::string> wrapText(const std::string& text, int maxWidth, float scale, const TextWidth& width);

struct PlacedLine {
    std::string text;
    int x, y;  // top left, pixels
};

struct HelpLayout {
    float scale;
    std::vector<PlacedLine> lines;
};

// The help in two columns side by side inside (left, top) to (right, bottom), split before a
// heading line (one without leading blanks), at the largest scale up to maxScale that fits.
HelpLayout layoutHelp(const std::string& help, int left, int top, int right, int bottom, int lineHeight, float maxScale,
                      const TextWidth& width);
