/*
 * Reads a Wavefront OBJ model and its MTL material library into a ModelData, reshapes it (scaling,
 * welding, facet and vertex normals) and draws it with immediate-mode GL. glmReadOBJ reads the
 * file twice. The first pass counts every array's entries, creates the groups and loads the
 * material library as soon as its line appears. The second pass then fills arrays allocated once
 * and can resolve material names. Vertex, normal, texture-coordinate and facet-normal arrays are
 * 1-based like the file's indices, with a zero entry in slot 0 that index 0 reads; triangles are
 * 0-based. Material textures are sprites taken from spriteManager and handed back by
 * releaseMaterials, and computeFacetNormals must run before glmVertexNormals.
 */
#include "ModelData.h"
#include "ErrorReport.h"
#include "Geometry.h"
#include "Image.h"
#include "Sprite.h"
#include "SpriteManager.h"
#include "platform/OpenFile.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Tokens and line rests longer than 127 characters (model) or 511 (material) are cut, in the same
// way in both passes.
const size_t MODEL_TOKEN_BUFFER = 128;     // characters, terminator included
const size_t MATERIAL_TOKEN_BUFFER = 512;  // characters, terminator included

// Lines of a text file without their line end (a carriage return before it goes too).
struct LineReader {
    FILE* file;
    int lineNumber = 0;

    // Returns false only when the file ends before any character is read: a blank line gives true
    // with an empty string, and a last line without a line end is still returned.
    bool next(std::string& line) {
        line.clear();
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
        if (c == EOF && line.empty()) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNumber;
        return true;
    }
    // Reset so that the second pass reports the same line numbers as the first.
    void rewind() {
        std::rewind(file);
        lineNumber = 0;
    }
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n' || c == '\r'; }

// The first whitespace-separated token of a line, cut to what the reader's buffer holds, and
// the position just after it.
std::string firstToken(const std::string& line, size_t bufferSize, size_t& after) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !isBlank(line[end])) ++end;
    after = end;
    // after points past the whole token even when the returned text is cut: with a buffer of 4,
    // "usemtl x" gives "use" and after 6.
    return line.substr(start, std::min(end - start, bufferSize - 1));
}

// The rest of a line as a fixed-size line buffer reads it: the line end included, cut to the
// buffer.
std::string restOfLine(const std::string& line, size_t after, size_t bufferSize) {
    // For "g wall", after is 1 and the rest is " wall" plus the line end; callers that pop the
    // last character keep the leading blank, so that group is named " wall".
    std::string rest = line.substr(after) + "\n";
    if (rest.size() > bufferSize - 1) rest.resize(bufferSize - 1);
    return rest;
}

std::string firstWord(const std::string& text) {
    size_t dummy;
    return firstToken(text, text.size() + 1, dummy);
}

enum FaceForm { FACE_V, FACE_VT, FACE_VN, FACE_VTN };

struct Corner {
    int v = 0, t = 0, n = 0;
};

// Corners of a face line in the form of its first corner; reading stops at the first corner
// that does not match that form.
std::vector<Corner> faceCorners(const std::string& rest, FaceForm& form) {
    std::vector<Corner> corners;
    size_t pos = 0;
    bool first = true;
    for (;;) {
        while (pos < rest.size() && (isBlank(rest[pos]) || rest[pos] == '\n')) ++pos;
        if (pos >= rest.size()) break;
        size_t end = pos;
        while (end < rest.size() && !isBlank(rest[end]) && rest[end] != '\n') ++end;
        std::string token = rest.substr(pos, end - pos);
        pos = end;
        // Fresh for each corner, so fields the form does not read stay 0.
        Corner c;
        if (first) {
            first = false;
            // Tested first because "%d/%d/%d" on "1//2" reads only the 1, so a v//n corner would
            // otherwise fall through to FACE_V.
            if (token.find("//") != std::string::npos)
                form = FACE_VN;
            else if (std::sscanf(token.c_str(), "%d/%d/%d", &c.v, &c.t, &c.n) == 3)
                form = FACE_VTN;
            else if (std::sscanf(token.c_str(), "%d/%d", &c.v, &c.t) == 2)
                form = FACE_VT;
            else
                form = FACE_V;
        }
        bool read = false;
        switch (form) {
            case FACE_VN: read = std::sscanf(token.c_str(), "%d//%d", &c.v, &c.n) == 2; break;
            case FACE_VTN: read = std::sscanf(token.c_str(), "%d/%d/%d", &c.v, &c.t, &c.n) == 3; break;
            case FACE_VT: read = std::sscanf(token.c_str(), "%d/%d", &c.v, &c.t) == 2; break;
            case FACE_V: read = std::sscanf(token.c_str(), "%d", &c.v) == 1; break;
        }
        // For "f 1/2 3/4 5" the form is FACE_VT and the third corner fails, which leaves two
        // corners. Negative relative indices are read as they stand.
        if (!read) break;
        corners.push_back(c);
    }
    return corners;
}

[[noreturn]] void modelFileError(const ModelData* model, int line, const std::string& what) {
    FATAL_ERROR("OBJ file '" + model->pathname + "' line " + std::to_string(line) + ": " + what);
}

void checkIndex(const ModelData* model, int line, const char* what, int index, uint32_t count) {
    // Only 1..count is accepted: with a count of 8, the indices 0, 9 and -1 are all fatal.
    if (index < 1 || static_cast<uint32_t>(index) > count)
        modelFileError(
            model, line,
            std::string(what) + " index " + std::to_string(index) + " is outside 1.." + std::to_string(count));
}

ModelGroup* addGroup(ModelData* model, const std::string& name) {
    // A repeated g name returns the existing group, so its faces gather in one place; a new group
    // goes to the head, which keeps the list newest first.
    ModelGroup* group = findGroup(model, name);
    if (group) return group;
    group = new ModelGroup{name, {}, 0, model->groups};
    model->groups = group;
    return group;
}

// What the second pass will store, so that every array is allocated once at its final size.
struct FirstPassCounts {
    uint32_t nbVertices = 0, nbNormals = 0, nbTexCoords = 0, nbTriangles = 0;
};

FirstPassCounts glmFirstPass(ModelData* model, LineReader& reader) {
    FirstPassCounts counts;
    std::unordered_map<ModelGroup*, uint32_t> groupTriangles;
    // The default group is made first, so it sits last in the list and takes the faces that come
    // before any g line.
    ModelGroup* group = addGroup(model, "default");
    std::string line;
    while (reader.next(line)) {
        size_t after;
        std::string token = firstToken(line, MODEL_TOKEN_BUFFER, after);
        if (token.empty()) continue;
        switch (token[0]) {
            case 'f': {
                FaceForm form;
                std::vector<Corner> corners = faceCorners(line.substr(after), form);
                if (corners.size() < 3) modelFileError(model, reader.lineNumber, "a face needs three corners");
                // A face of n corners becomes n-2 fan triangles: a quad counts 2.
                counts.nbTriangles += static_cast<uint32_t>(corners.size() - 2);
                groupTriangles[group] += static_cast<uint32_t>(corners.size() - 2);
                break;
            }
            case 'g': {
                std::string rest = restOfLine(line, after, MODEL_TOKEN_BUFFER);
                rest.pop_back();
                group = addGroup(model, rest);
                break;
            }
            case 'm':
                // Any token starting with m loads the library at once, so its materials exist when
                // the second pass looks up usemtl names; a later such line replaces the earlier
                // library.
                model->materialLibraryName = firstWord(restOfLine(line, after, MODEL_TOKEN_BUFFER));
                glmReadMTL(model->materialLibraryName, model);
                break;
            case 'v':
                // Only the second character is tested, exactly as in the second pass, so both
                // passes count the same lines; any other v token ends the process.
                if (token.size() == 1)
                    ++counts.nbVertices;
                else if (token[1] == 'n')
                    ++counts.nbNormals;
                else if (token[1] == 't')
                    ++counts.nbTexCoords;
                else {
                    // Deliberately not the fatal report: this line on standard output and exit code 1, as always.
                    std::printf("glmFirstPass(): Unknown token \"%s\".\n", token.c_str());
                    std::fflush(stdout);
                    std::exit(1);
                }
                break;
            default: break;
        }
    }
    // Reserved so that the second pass's push_back calls fill each group without reallocating; a
    // group with no faces reserves 0.
    for (ModelGroup* g = model->groups; g; g = g->next) g->triangles.reserve(groupTriangles[g]);
    return counts;
}

// Callers do not check the sscanf result, so numbers missing from a line leave what out already
// held.
bool readFloats(const std::string& text, int count, float* out) {
    if (count == 2) return std::sscanf(text.c_str(), "%f %f", &out[0], &out[1]) == 2;
    return std::sscanf(text.c_str(), "%f %f %f", &out[0], &out[1], &out[2]) == 3;
}

void readSecondPass(ModelData* model, LineReader& reader) {
    ModelGroup* group = findGroup(model, "default");
    uint32_t material = 0;
    // Pre-incremented when storing, so the first v lands in slot 1, as the file's 1-based indices
    // expect. The same token tests as the first pass keep each count inside its array.
    uint32_t nv = 0, nn = 0, nt = 0, ntri = 0;
    std::string line;
    while (reader.next(line)) {
        size_t after;
        std::string token = firstToken(line, MODEL_TOKEN_BUFFER, after);
        if (token.empty()) continue;
        const std::string rest = line.substr(after);
        switch (token[0]) {
            case 'v': {
                float f[3] = {0.f, 0.f, 0.f};
                if (token.size() == 1) {
                    readFloats(rest, 3, f);
                    model->vertices[++nv] = Float3(f[0], f[1], f[2]);
                } else if (token[1] == 'n') {
                    readFloats(rest, 3, f);
                    model->normals[++nn] = Float3(f[0], f[1], f[2]);
                } else if (token[1] == 't') {
                    readFloats(rest, 2, f);
                    // v is flipped: a file's 0.25 is stored as 0.75.
                    model->texcoords[++nt] = Float2(f[0], 1.f - f[1]);
                }
                break;
            }
            case 'f': {
                FaceForm form;
                std::vector<Corner> corners = faceCorners(rest, form);
                // Only indices that are read are refused: the file's normals are rebuilt, and its
                // texture coordinates are dropped when it has none, so such indices only go to 0
                // when they name nothing.
                for (Corner& c : corners) {
                    checkIndex(model, reader.lineNumber, "vertex", c.v, model->nbVertices());
                    if ((form == FACE_VT || form == FACE_VTN) && model->nbTexCoords() > 0)
                        checkIndex(model, reader.lineNumber, "texture coordinate", c.t, model->nbTexCoords());
                    else
                        c.t = 0;
                    if (c.n < 1 || static_cast<uint32_t>(c.n) > model->nbNormals()) c.n = 0;
                }
                // A fan from the first corner: (first, previous third, next).
                ModelTriangle triangle = {};
                // Three corners always exist here: the first pass refused shorter faces, and both
                // passes parse the same lines in the same way.
                for (size_t k = 0; k < 3; ++k) {
                    triangle.vindices[k] = corners[k].v;
                    triangle.tindices[k] = corners[k].t;
                    triangle.nindices[k] = corners[k].n;
                }
                model->triangles[ntri] = triangle;
                group->triangles.push_back(ntri++);
                // For corners a b c d e, this adds (a c d) and then (a d e) after (a b c).
                for (size_t k = 3; k < corners.size(); ++k) {
                    ModelTriangle next = {};
                    // The reference stays valid because triangles was allocated at its final size
                    // and is only assigned into.
                    const ModelTriangle& previous = model->triangles[ntri - 1];
                    for (int part = 0; part < 2; ++part) {
                        int from = part == 0 ? 0 : 2;
                        next.vindices[part] = previous.vindices[from];
                        next.tindices[part] = previous.tindices[from];
                        next.nindices[part] = previous.nindices[from];
                    }
                    next.vindices[2] = corners[k].v;
                    next.tindices[2] = corners[k].t;
                    next.nindices[2] = corners[k].n;
                    model->triangles[ntri] = next;
                    group->triangles.push_back(ntri++);
                }
                break;
            }
            case 'g': {
                std::string name = restOfLine(line, after, MODEL_TOKEN_BUFFER);
                name.pop_back();
                // Never null: the name is derived exactly as the first pass derived it for
                // addGroup.
                group = findGroup(model, name);
                // Entering a group gives it the material in use, and a usemtl while it is current
                // replaces that. For a group entered more than once, the last of these writes
                // stands.
                group->material = material;
                break;
            }
            case 'u':
                // An unknown name prints a message and falls back to material 0.
                material = glmFindMaterial(model, firstWord(restOfLine(line, after, MODEL_TOKEN_BUFFER)));
                group->material = material;
                break;
            default: break;
        }
    }
}

// The values every material starts from before its MTL lines: grey diffuse and ambient, black
// specular, shininess 65, no texture and unit texture scale.
ModelMaterial defaultMaterial(const std::string& name) {
    ModelMaterial m;
    m.name = name;
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.f},
                specular[4] = {0.f, 0.f, 0.f, 1.f};
    std::memcpy(m.diffuse, diffuse, sizeof diffuse);
    std::memcpy(m.ambient, ambient, sizeof ambient);
    std::memcpy(m.specular, specular, sizeof specular);
    m.shininess = 65.f;
    m.texture = nullptr;
    m.textureScale[0] = m.textureScale[1] = m.textureScale[2] = 1.f;
    m.ambientMapSeen = false;
    return m;
}

// Each material's texture sprite goes back to the sprite manager before the array is emptied, both
// when a new library replaces the old one and when the model is deleted.
void releaseMaterials(ModelData* model) {
    for (ModelMaterial& m : model->materials)
        if (m.texture) spriteManager->removeSprite(m.texture);
    model->materials.clear();
}

// A map line's rest R (leading space and line end included): "-s u v w name" or " name".
void readTextureMap(ModelMaterial& m, const std::string& r) {
    size_t nameStart = 1;
    // Reset on each map line, so a map without -s drops an earlier scale.
    m.textureScale[0] = m.textureScale[1] = m.textureScale[2] = 1.f;
    if (r.size() >= 4 && r[1] == '-' && r[2] == 's' && r[3] == ' ') {
        // With R = " -s 2 3 1 wood.png" plus the line end, the scales read 2, 3 and 1 and the name
        // starts at 10, giving "wood.png"; a scale that is not a number reads as 0.
        size_t pos = 4;
        for (int i = 0; i < 3; ++i) {
            size_t end = r.find(' ', pos);
            if (end == std::string::npos) end = r.size() - 1;
            m.textureScale[i] = std::strtof(r.substr(pos, end - pos).c_str(), nullptr);
            pos = std::min(end + 1, r.size() - 1);
        }
        nameStart = pos;
    }
    // The final character, the line end, is dropped. The name goes to the sprite manager as
    // written, without the model's directory that glmReadMTL puts before the library name.
    std::string name = r.size() >= nameStart + 1 ? r.substr(nameStart, r.size() - 1 - nameStart) : std::string();
    // Only the last map line of a material keeps its sprite.
    if (m.texture) spriteManager->removeSprite(m.texture);
    m.texture = spriteManager->addSprite(name, 1);
}

// A zero vector stays zero instead of becoming NaN.
void normalizeOrZero(Float3& v) {
    if (v.x() == 0.f && v.y() == 0.f && v.z() == 0.f) return;
    normalize(v);
}

}  // namespace

ModelData* glmReadOBJ(const std::string& path) {
    // Owned here until returned, so that a report caught by a test or fuzz harness leaves
    // neither the file nor the half-read model behind.
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::openFileForReading(path, "r"), std::fclose);
    ASSERT_MSG(file, "glmReadOBJ() failed: can't open data file:" + path);
    // Deleted through deleteModelData so that the material sprites go back too.
    std::unique_ptr<ModelData, void (*)(ModelData*)> model(new ModelData, deleteModelData);
    model->pathname = path;
    LineReader reader{file.get()};
    const FirstPassCounts counts = glmFirstPass(model.get(), reader);
    // One extra entry for slot 0, which the file's 1-based indices never name.
    model->vertices.assign(counts.nbVertices + 1, Float3(0.f, 0.f, 0.f));
    model->triangles.assign(counts.nbTriangles, ModelTriangle{});
    if (counts.nbNormals) model->normals.assign(counts.nbNormals + 1, Float3(0.f, 0.f, 0.f));
    if (counts.nbTexCoords) model->texcoords.assign(counts.nbTexCoords + 1, Float2(0.f, 0.f));
    // Back to the first byte for the second pass; materials loaded in the first pass stay.
    reader.rewind();
    readSecondPass(model.get(), reader);
    return model.release();
}

void glmReadMTL(const std::string& libraryName, ModelData* model) {
    // Relative to the model's directory: "data/ship.obj" with "ship.mtl" gives "data/ship.mtl",
    // and a model path without a slash uses the name as it is.
    size_t slash = model->pathname.rfind('/');
    std::string path =
        (slash == std::string::npos ? std::string() : model->pathname.substr(0, slash + 1)) + libraryName;
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::openFileForReading(path, "r"), std::fclose);
    ASSERT_MSG(file, "glmReadMTL() failed: can't open material file \"" + path + "\".");
    LineReader reader{file.get()};
    std::string line;
    // Slot 0, plus one for each line whose first token starts with n.
    uint32_t count = 1;
    while (reader.next(line)) {
        size_t after;
        std::string token = firstToken(line, MATERIAL_TOKEN_BUFFER, after);
        if (!token.empty() && token[0] == 'n') ++count;
    }
    // A second library replaces the first and releases its sprites.
    releaseMaterials(model);
    model->materials.assign(count, defaultMaterial(""));
    model->materials[0].name = "default";

    reader.rewind();
    uint32_t current = 0, named = 0;
    while (reader.next(line)) {
        size_t after;
        std::string token = firstToken(line, MATERIAL_TOKEN_BUFFER, after);
        if (token.empty()) continue;
        // Lines before the first newmtl set the default material in slot 0.
        ModelMaterial& m = model->materials[current];
        const std::string rest = restOfLine(line, after, MATERIAL_TOKEN_BUFFER);
        switch (token[0]) {
            // Ka, Kd and Ks fill the first three of four floats, so alpha stays at 1; other K
            // tokens are ignored.
            case 'K':
                if (token.size() > 1 && token[1] == 'a')
                    readFloats(rest, 3, m.ambient);
                else if (token.size() > 1 && token[1] == 'd')
                    readFloats(rest, 3, m.diffuse);
                else if (token.size() > 1 && token[1] == 's')
                    readFloats(rest, 3, m.specular);
                break;
            case 'N': {
                // Deliberately three steps, each stored as a float, and a line without a number
                // scales the shininess it already has once more: the models' highlights are drawn
                // from exactly these values.
                float value = m.shininess;
                // Any token starting with N comes here; Ns 500 gives 500 / 1000 * 128 = 64.
                std::sscanf(rest.c_str(), "%f", &value);
                m.shininess = value;
                m.shininess = static_cast<float>(m.shininess / 1000.0);
                m.shininess = static_cast<float>(m.shininess * 128.0);
                break;
            }
            case 'n':
                // The first pass counted every such line, so the index stays inside the array.
                if (named + 1 < count) current = ++named;
                model->materials[current].name = firstWord(rest);
                break;
            // A map line that comes before map_Ka loads its texture and is then replaced by
            // map_Ka's.
            case 'm':
                if (token == "map_Ka")
                    m.ambientMapSeen = true;
                else if (m.ambientMapSeen)
                    break;  // map_Ka wins over every other map
                readTextureMap(m, rest);
                break;
            default: break;
        }
    }
}

// The first material with that name wins; slot 0 is named default, so "default" also finds 0.
uint32_t glmFindMaterial(ModelData* model, const std::string& name) {
    for (uint32_t i = 0; i < model->nbMaterials(); ++i)
        if (model->materials[i].name == name) return i;
    // Two blanks after the colon, as the line has always been printed.
    std::printf("glmFindMaterial():  can't find material \"%s\".\n", name.c_str());
    return 0;
}

uint32_t ModelData::nbGroups() const {
    uint32_t count = 0;
    for (const ModelGroup* g = groups; g; g = g->next) ++count;
    return count;
}

ModelGroup* findGroup(ModelData* model, const std::string& name) {
    for (ModelGroup* g = model->groups; g; g = g->next)
        if (g->name == name) return g;
    return nullptr;
}

// Only vertices 1..count are scaled; normals are left as they are.
void scaleModel(ModelData* model, float factor) {
    for (uint32_t i = 1; i <= model->nbVertices(); ++i)
        for (int c = 0; c < 3; ++c) model->vertices[i][c] *= factor;
}

void computeFacetNormals(ModelData* model) {
    // 1-based like the other arrays; each triangle records its slot in findex.
    model->facetnorms.assign(model->nbTriangles() + 1, Float3(0.f, 0.f, 0.f));
    for (uint32_t i = 0; i < model->nbTriangles(); ++i) {
        ModelTriangle& t = model->triangles[i];
        const Float3& a = model->vertices[t.vindices[0]];
        // (b - a) x (c - a), normalized; a triangle with collinear corners gives a zero normal.
        Float3 n = cross(model->vertices[t.vindices[1]] - a, model->vertices[t.vindices[2]] - a);
        normalizeOrZero(n);
        model->facetnorms[i + 1] = n;
        t.findex = i + 1;
    }
}

// Needs computeFacetNormals first, because it reads findex and facetnorms. The file's own normals
// are replaced.
void glmVertexNormals(ModelData* model, float angleDegrees) {
    const float c = static_cast<float>(std::cos(angleDegrees * M_PI / 180.0));
    // Triangles of each vertex, the last in file order first.
    std::vector<std::vector<uint32_t>> members(model->nbVertices() + 1);
    for (uint32_t i = model->nbTriangles(); i-- > 0;)
        for (int k = 0; k < 3; ++k) {
            std::vector<uint32_t>& list = members[model->triangles[i].vindices[k]];
            // Triangles are visited in descending order, so a triangle that names one vertex twice
            // is listed once.
            if (list.empty() || list.back() != i) list.push_back(i);
        }
    std::vector<Float3> normals(1, Float3(0.f, 0.f, 0.f));
    auto setCorner = [&](uint32_t triangle, uint32_t vertex, uint32_t normal) {
        for (int k = 0; k < 3; ++k)
            if (model->triangles[triangle].vindices[k] == vertex) model->triangles[triangle].nindices[k] = normal;
    };
    for (uint32_t v = 1; v <= model->nbVertices(); ++v) {
        const std::vector<uint32_t>& list = members[v];
        if (list.empty()) {
            std::fprintf(stderr, "glmVertexNormals(): vertex w/o a triangle\n");
            continue;
        }
        // The first listed triangle's facet is the reference: facets within the angle of it share
        // one averaged normal, and the rest keep their own. With 60 degrees, c is 0.5, so a facet
        // 45 degrees off (dot 0.71) joins the average and one 90 degrees off (dot 0) does not.
        const Float3& reference = model->facetnorms[model->triangles[list[0]].findex];
        std::vector<bool> averaged(list.size());
        Float3 sum(0.f, 0.f, 0.f);
        for (size_t i = 0; i < list.size(); ++i) {
            const Float3& n = model->facetnorms[model->triangles[list[i]].findex];
            averaged[i] = dot(n, reference) > c;
            if (averaged[i]) sum += n;
        }
        normalizeOrZero(sum);
        // Each vertex adds its own slots, so corners of different vertices never share a normal
        // entry.
        const uint32_t average = static_cast<uint32_t>(normals.size());
        normals.push_back(sum);
        for (size_t i = 0; i < list.size(); ++i) {
            if (averaged[i]) {
                setCorner(list[i], v, average);
            } else {
                setCorner(list[i], v, static_cast<uint32_t>(normals.size()));
                normals.push_back(model->facetnorms[model->triangles[list[i]].findex]);
            }
        }
    }
    model->normals = normals;
}

void weldModel(ModelData* model, float tolerance) {
    std::vector<Float3> unique(1, Float3(0.f, 0.f, 0.f));
    const uint32_t nbVertices = model->nbVertices();
    std::vector<uint32_t> map(nbVertices + 1, 0);
    for (uint32_t i = 1; i <= nbVertices; ++i) {
        uint32_t found = 0;
        // Each vertex is compared only with the kept vertices, and the first match wins: if
        // nearlyEqual holds for an earlier (0,0,0) and a later (0,0,0.001), the later one maps to
        // the earlier slot.
        for (uint32_t j = 1; j < unique.size() && !found; ++j)
            if (nearlyEqual(unique[j], model->vertices[i], tolerance)) found = j;
        if (!found) {
            found = static_cast<uint32_t>(unique.size());
            unique.push_back(model->vertices[i]);
        }
        map[i] = found;
    }
    for (ModelTriangle& t : model->triangles)
        for (uint32_t& index : t.vindices) index = map[index];
    // Normals and facet normals are not touched; only the vertex indices change.
    model->vertices = unique;
}

void glmDraw(ModelData* model) {
    bool smooth = true, textured = true, withMaterials = true;
    // Each missing kind switches its attribute off for this call and prints a warning on every
    // call.
    if (model->nbNormals() == 0) {
        std::printf("glmDraw() warning: smooth render mode requested with no normals defined.\n");
        smooth = false;
    }
    if (model->nbTexCoords() == 0) {
        std::printf("glmDraw() warning: texture render mode requested with no texture coordinates defined.\n");
        textured = false;
    }
    if (model->nbMaterials() == 0) {
        std::printf("glmDraw() warning: material render mode requested with no materials defined.\n");
        withMaterials = false;
    }
    // Groups are drawn in list order, newest first.
    for (ModelGroup* g = model->groups; g; g = g->next) {
        float scaleU = 1.f, scaleV = 1.f;
        // Without materials, the texture state is left as the caller had it and the scale stays at
        // 1.
        if (withMaterials) {
            // A group whose material index is past the array falls back to material 0.
            const ModelMaterial& m = model->materials[g->material < model->nbMaterials() ? g->material : 0];
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
            if (m.texture) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, m.texture->images[0]->getTextureId());
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            scaleU = m.textureScale[0];
            scaleV = m.textureScale[1];
        }
        glBegin(GL_TRIANGLES);
        for (uint32_t index : g->triangles) {
            const ModelTriangle& t = model->triangles[index];
            for (int k = 0; k < 3; ++k) {
                if (smooth) {
                    const Float3& n = model->normals[t.nindices[k]];
                    glNormal3f(n.x(), n.y(), n.z());
                }
                if (textured) {
                    const Float2& uv = model->texcoords[t.tindices[k]];
                    glTexCoord2f(uv.x() * scaleU, uv.y() * scaleV);
                }
                const Float3& p = model->vertices[t.vindices[k]];
                glVertex3f(p.x(), p.y(), p.z());
            }
        }
        glEnd();
    }
}

void deleteModelData(ModelData* model) {
    releaseMaterials(model);
    for (ModelGroup* g = model->groups; g;) {
        ModelGroup* next = g->next;
        delete g;
        g = next;
    }
    delete model;
}
