// Writes the media the engine needs to start, from fonts installed on the machine:
//   default_font.png  the glyphs '!' to '~' of DejaVu Sans Bold in one strip
//   logo.png          the start-up logo
//   title.png         the demo's title screen
// Usage: cubist_make_assets <output folder> [font file]
#include "ToolImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

const char* toolName = "cubist_make_assets";

namespace {

const char* const defaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int nextPowerOfTwo(int n) {
    int p = 2;
    while (p < n) p *= 2;
    return p;
}

// The engine finds glyphs as runs of columns holding some alpha, separated by empty columns,
// and draws each with one column before its ink and three after. So every glyph gets a
// barely visible alpha-1 row under its whole span (characters such as '"' have gaps inside),
// and glyphs are four empty columns apart so that no drawn glyph shows a piece of the next.
void makeFont(FT_Face face, const std::string& path) {
    const int height = 32, baseline = 25, gap = 4, margin = 2;
    FT_Set_Pixel_Sizes(face, 0, 24);
    struct Glyph {
        int bitmapWidth, rows, top;
        int width;  // columns in the strip: the bitmap, at least one
        std::vector<unsigned char> coverage;
    };
    std::vector<Glyph> glyphs;
    int total = margin;
    for (int c = 33; c <= 126; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) fail("cannot render character " + std::to_string(c));
        FT_Bitmap& bitmap = face->glyph->bitmap;
        Glyph g;
        g.bitmapWidth = static_cast<int>(bitmap.width);
        g.rows = static_cast<int>(bitmap.rows);
        g.top = face->glyph->bitmap_top;
        g.width = g.bitmapWidth > 0 ? g.bitmapWidth : 1;
        g.coverage.resize(static_cast<size_t>(g.bitmapWidth) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.bitmapWidth; ++x)
                g.coverage[y * g.bitmapWidth + x] = bitmap.buffer[y * bitmap.pitch + x];
        glyphs.push_back(g);
        total += g.width + gap;
    }
    Rgba strip(nextPowerOfTwo(total), height);
    int x0 = margin;
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.rows; ++y) {
            int py = baseline - g.top + y;
            if (py < 0 || py >= height) continue;
            for (int x = 0; x < g.bitmapWidth; ++x) {
                unsigned char* p = strip.at(x0 + x, py);
                p[0] = p[1] = p[2] = 255;
                p[3] = g.coverage[y * g.bitmapWidth + x];
            }
        }
        for (int x = 0; x < g.width; ++x) {
            unsigned char* p = strip.at(x0 + x, height - 1);
            p[0] = p[1] = p[2] = 255;
            if (p[3] == 0) p[3] = 1;
        }
        x0 += g.width + gap;
    }
    writePng(path, strip);
}

struct Point {
    float x, y;
};

// Convex quad with corners in clockwise order on screen (y down).
bool insideQuad(const Point q[4], float x, float y) {
    for (int i = 0; i < 4; ++i) {
        const Point& a = q[i];
        const Point& b = q[(i + 1) % 4];
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0.f) return false;
    }
    return true;
}

// "Cubist" beside an isometric grass cube, on a transparent background.
void makeLogo(FT_Face face, const std::string& path) {
    Rgba logo(256, 128);
    const float cx = 48.f, cy = 64.f, s = 36.f, h = 0.8660254f * s;
    const Point top = {cx, cy - s}, upperLeft = {cx - h, cy - s / 2}, upperRight = {cx + h, cy - s / 2},
                centre = {cx, cy}, lowerLeft = {cx - h, cy + s / 2}, lowerRight = {cx + h, cy + s / 2},
                bottom = {cx, cy + s};
    const Point faces[3][4] = {{top, upperRight, centre, upperLeft},
                               {upperLeft, centre, bottom, lowerLeft},
                               {centre, upperRight, lowerRight, bottom}};
    const unsigned char colours[3][3] = {{120, 200, 90}, {150, 105, 60}, {110, 75, 45}};
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            for (int f = 0; f < 3; ++f)
                if (insideQuad(faces[f], x + 0.5f, y + 0.5f)) {
                    unsigned char* p = logo.at(x, y);
                    p[0] = colours[f][0], p[1] = colours[f][1], p[2] = colours[f][2], p[3] = 255;
                }
    FT_Set_Pixel_Sizes(face, 0, 44);
    int penX = 96;
    for (const char* c = "Cubist"; *c; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER)) fail("cannot render the logo");
        FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned y = 0; y < bitmap.rows; ++y) {
            for (unsigned x = 0; x < bitmap.width; ++x) {
                int px = penX + face->glyph->bitmap_left + static_cast<int>(x);
                int py = 80 - face->glyph->bitmap_top + static_cast<int>(y);
                if (px < 0 || py < 0 || px >= logo.width || py >= logo.height) continue;
                unsigned char a = bitmap.buffer[y * bitmap.pitch + x];
                if (a == 0) continue;
                unsigned char* p = logo.at(px, py);
                p[0] = 255, p[1] = static_cast<unsigned char>(230 - py), p[2] = 120;
                p[3] = a > p[3] ? a : p[3];
            }
        }
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
    writePng(path, logo);
}

// Draws text with its baseline at y, starting at x, in the given colour over what is there.
int drawString(FT_Face face, Rgba& image, const char* text, int x, int y, const unsigned char colour[3]) {
    for (const char* c = text; *c; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER)) fail("cannot render the title");
        FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int px = x + face->glyph->bitmap_left + static_cast<int>(column);
                const int py = y - face->glyph->bitmap_top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                const float a = bitmap.buffer[row * bitmap.pitch + column] / 255.f;
                unsigned char* p = image.at(px, py);
                for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(p[i] * (1.f - a) + colour[i] * a);
            }
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return x;
}

int stringWidth(FT_Face face, const char* text) {
    int width = 0;
    for (const char* c = text; *c; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT)) fail("cannot measure the title");
        width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return width;
}

// The demo's title screen: a sky gradient over a row of cubes, the name and "Press Enter".
void makeTitle(FT_Face face, const std::string& path) {
    Rgba title(1024, 512);
    for (int y = 0; y < title.height; ++y)
        for (int x = 0; x < title.width; ++x) {
            unsigned char* p = title.at(x, y);
            const float t = static_cast<float>(y) / title.height;
            p[0] = static_cast<unsigned char>(90 + 120 * t), p[1] = static_cast<unsigned char>(140 + 90 * t);
            p[2] = static_cast<unsigned char>(220 + 30 * t), p[3] = 255;
            if (y > 400) {  // grass cubes along the bottom
                const bool edge = (x % 64) < 2 || y < 404;
                p[0] = edge ? 60 : 90, p[1] = edge ? 110 : 160, p[2] = edge ? 40 : 70;
            }
        }
    const unsigned char white[3] = {255, 255, 255}, gold[3] = {255, 210, 80}, shade[3] = {40, 60, 110};
    FT_Set_Pixel_Sizes(face, 0, 120);
    const int nameX = (title.width - stringWidth(face, "Cubist")) / 2;
    drawString(face, title, "Cubist", nameX + 5, 235, shade);
    drawString(face, title, "Cubist", nameX, 230, gold);
    FT_Set_Pixel_Sizes(face, 0, 36);
    const char* line = "An island of cubes. Press Enter.";
    drawString(face, title, line, (title.width - stringWidth(face, line)) / 2, 330, white);
    writePng(path, title);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: cubist_make_assets <output folder> [font file]");
    const std::string folder = argv[1];
    const char* fontFile = argc > 2 ? argv[2] : defaultFontFile;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library)) fail("cannot start FreeType");
    if (FT_New_Face(library, fontFile, 0, &face)) fail(std::string("cannot open font ") + fontFile);
    makeFont(face, folder + "/default_font.png");
    makeLogo(face, folder + "/logo.png");
    makeTitle(face, folder + "/title.png");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
