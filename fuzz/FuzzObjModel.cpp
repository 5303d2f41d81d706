// The OBJ reader with its MTL reader. The input is the OBJ text, a zero byte, then the text of
// "m.mtl" beside it; the seeds name that library and a picture of the game folder. The model
// then goes through everything the engine does with it: scaling, normals, welding, the display
// list and the collision test.
#include "FatalReportCatcher.h"
#include "FuzzGame.h"
#include "ModelData.h"
#include "ObjModel.h"

#include <GL/gl.h>

#include <cstring>
#include <memory>

// A first token beginning with v that is not v, vn or vt ends the program with exit code 1 by
// design (no report), which the fuzzer would take for a crash: such files are left out.
static bool hasExitingToken(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t i = start;
        while (i < end && std::strchr(" \t\v\f\r", text[i])) ++i;
        if (i + 1 < end && text[i] == 'v' && !std::strchr(" \t\v\f\r", text[i + 1]) && text[i + 1] != 'n' &&
            text[i + 1] != 't')
            return true;
        start = end + 1;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzWorld();  // the GL context and the pictures for the material maps
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string obj = input.substr(0, split);
    const std::string mtl = split == std::string::npos ? std::string() : input.substr(split + 1);
    if (hasExitingToken(obj)) return 0;
    writeFuzzFile("fuzzed.obj", reinterpret_cast<const uint8_t*>(obj.data()), obj.size());
    writeFuzzFile("m.mtl", reinterpret_cast<const uint8_t*>(mtl.data()), mtl.size());

    ModelData* model = nullptr;
    catchFatalReport([&] {
        model = glmReadOBJ("fuzzed.obj");
        scaleModel(model, 0.5f);
        computeFacetNormals(model);
        glmVertexNormals(model, 90.f);
        unsigned int list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glmDraw(model);
        glEndList();
        glDeleteLists(list, 1);
        weldModel(model, 1000.f);
        Float3 contact;
        for (const ModelTriangle& t : model->triangles) {
            const Float3 v[3] = {model->vertices[t.vindices[0]], model->vertices[t.vindices[1]],
                                 model->vertices[t.vindices[2]]};
            segmentHitsTriangle(Float3(-1.f, -2.f, -3.f), Float3(3.f, 2.f, 1.f), v, model->facetnorms[t.findex],
                                contact);
        }
    });
    if (model) deleteModelData(model);
    return 0;
}
