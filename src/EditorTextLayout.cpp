/*
 * Splits text into lines that fit a width measured by the caller's function, and places the help
 * in two columns. For each scale, layoutHelp wraps both columns with wrapText at every heading
 * split, keeps the split with the fewest rows, and shrinks the scale until the taller column fits
 * the box.
 */
#include "EditorTextLayout.h"

#include <algorithm>
#include <cstddef>

static int scaled(int pixels, float scale) { return static_cast<int>(static_cast<float>(pixels) * scale); }

std::vector<std::string> wrapText(const std::string& text, int maxWidth, float scale, const TextWidth& width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Uses <= so that empty text, or text ending in a newline, still gives a last empty line;
    // start then passes the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string source = text.substr(start, end - start);
        // Continued lines keep the indent of their line.
        const std::string indent = source.substr(0, std::min(source.find_first_not_of(' '), source.size()));
        std::string line;
        size_t wordStart = 0;
        while (wordStart < source.size()) {
            // A word carries the blanks before it, so that indents and double blanks stay.
            size_t wordEnd = source.find_first_not_of(' ', wordStart);
            if (wordEnd == std::string::npos) wordEnd = source.size();
            // wordEnd first skips the leading blanks, then runs to the next blank: in "  ab cd"
            // the first word is "  ab".
            wordEnd = std::min(source.find(' ', wordEnd), source.size());
            const std::string word = source.substr(wordStart, wordEnd - wordStart);
            const size_t ink = word.find_first_not_of(' ');
            // The width check is skipped on an empty line, which is why an over-wide word still
            // lands alone on a line.
            if (!line.empty() && width(line + word, scale) > maxWidth) {
                // Blanks that end a line past the edge are dropped.
                if (ink != std::string::npos) {
                    lines.push_back(line);
                    line = indent + word.substr(ink);
                }
            } else {
                line += word;
            }
            wordStart = wordEnd;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

HelpLayout layoutHelp(const std::string& help, int left, int top, int right, int bottom, int lineHeight, float maxScale,
                      const TextWidth& width) {
    // Heading positions: the columns split before one of them.
    std::vector<size_t> headings;
    // i steps to just past each newline; a line after the first that does not start with a blank
    // is a heading, and its start is a split candidate.
    for (size_t i = 0; i < help.size(); i = help.find('\n', i) + 1) {
        if (i > 0 && help[i] != ' ') headings.push_back(i);
        if (help.find('\n', i) == std::string::npos) break;
    }
    // help.size() + 1 makes the first column the whole help (substr up to split - 1) and leaves
    // the second empty.
    if (headings.empty()) headings.push_back(help.size() + 1);  // one column
    const int gap = 20;
    const int columnWidth = (right - left - gap) / 2;
    HelpLayout best{maxScale, {}};
    // From the given scale down in small steps; when none fits, the smallest is kept.
    for (float scale = maxScale; scale >= 0.4f; scale -= 0.05f) {
        const int step = scaled(lineHeight, scale);
        size_t bestSplit = 0, bestRows = 0;
        std::vector<std::string> bestFirst, bestSecond;
        for (size_t split : headings) {
            std::vector<std::string> first = wrapText(help.substr(0, split - 1), columnWidth, scale, width);
            std::vector<std::string> second;
            if (split < help.size()) second = wrapText(help.substr(split), columnWidth, scale, width);
            const size_t rows = std::max(first.size(), second.size());
            // Among the splits, the one with the fewest rows in the taller column wins; a tie
            // keeps the earlier heading.
            if (bestSplit == 0 || rows < bestRows) {
                bestSplit = split;
                bestRows = rows;
                bestFirst = first;
                bestSecond = second;
            }
        }
        best = HelpLayout{scale, {}};
        for (size_t k = 0; k < bestFirst.size(); ++k)
            best.lines.push_back(PlacedLine{bestFirst[k], left, top + static_cast<int>(k) * step});
        for (size_t k = 0; k < bestSecond.size(); ++k)
            best.lines.push_back(PlacedLine{bestSecond[k], left + columnWidth + gap, top + static_cast<int>(k) * step});
        // Stops at the first, and so largest, scale whose rows fit; otherwise best keeps the last
        // scale tried.
        if (top + static_cast<int>(bestRows) * step <= bottom) break;
    }
    return best;
}
