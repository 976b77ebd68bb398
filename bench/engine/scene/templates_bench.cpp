/*
 * Times making one group of 20 dummies from a template and releasing it again. The template goes
 * to a scratch XML file, is loaded once, and is instantiated once before the loop, so the
 * first-use build of the prototype stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Vexo/files/filesystem.h"
#include "engine/scene/area.h"
#include "engine/scene/dummy.h"
#include "engine/scene/templatelibrary.h"

namespace {

// A group template of 20 dummies, written to a scratch file.
std::string WriteGroupTemplate()
{
    std::string text = "<Templates><Objects><Group><Name>burst</Name><Objects>";
    for (int i = 0; i < 20; ++i)
        text += "<Dummy><Name>d" + std::to_string(i) + "</Name><Position>" + std::to_string(i) +
                " 0 0</Position><Scale>1.5</Scale></Dummy>";
    text += "</Objects></Group></Objects></Templates>";
    std::string path = "/tmp/morv-templates-bench.xml";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

void BM_InstantiateGroupTemplate(benchmark::State& state)
{
    ClearPrototypes();
    // Both prototypes are registered before the template file is loaded and anything is made from
    // it.
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Dummy());
    LoadTemplateFile(WriteGroupTemplate());
    Area scene;
    PxObject* warm = scene.CreateFromTemplate("burst");  // builds the prototype once
    warm->Release();
    for (auto _ : state) {
        PxObject* obj = scene.CreateFromTemplate("burst");
        benchmark::DoNotOptimize(obj);
        // Released inside the loop, so the figure covers making and releasing, and objects do not
        // pile up over 10,000 iterations.
        obj->Release();
    }
    state.SetItemsProcessed(state.iterations());
    TemplateLibrary::PurgeUnused();
    ClearPrototypes();
}
BENCHMARK(BM_InstantiateGroupTemplate)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
