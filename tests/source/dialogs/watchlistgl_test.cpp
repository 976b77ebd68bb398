// The add-to-groups dialog drawn by OpenGL ES on an off-screen context: its
// rows are stamped from the row template one under the other, and the list
// shows its own colour below the last row.
#include "support/rtcontextfixture.h"

#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/dialogs/addstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "support/stringtable.h"

#include <unistd.h>

namespace {

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

TEST(WatchListGlTest, TheRowsAreStampedOneUnderTheOtherAndTheListShowsBelowThem)
{
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
    ASSERT_TRUE(LoadMediaStrings());
    StockPreset::Table().Clear();
    ASSERT_TRUE(LoadStockPresetFile(MORV_SOURCE_DIR "/media/stock.txt"));
    GameCenter::StockGroups().Clear();
    for (const char* name : {"Alpha", "Beta"}) {
        auto* group = new GameCenter::StockGroup;
        group->id = name;
        group->name = name;
        GameCenter::StockGroups().Append(group);
    }
    {
        HeadlessGL gl;
        if (!gl.Create(960, 540)) {
            (void)chdir(cwd);
            GTEST_SKIP() << gl.Error();
        }
        RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(960, 540, nullptr));
        auto* dialog = new AddStockUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetStock("0050");
        dialog->ShowModal(true);
        for (int i = 0; i < 5; ++i)
            context->Tick();
        Control* list = dialog->GetProject().FindObject("ItemListPanel")->GetControl();
        ASSERT_EQ(dialog->GetRows().size(), 2u);
        const int h = dialog->GetRows()[0]->height;
        ASSERT_GT(h, 4);
        // The row background (30, 40, 51) at the left of each row, the list's
        // own colour (20, 26, 34) under them.
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(gl.ReadPixel(list->Left + 3, list->Top + row * h + h / 2) & 0xFFFFFFu, Rgb(30, 40, 51)) << row;
        EXPECT_EQ(gl.ReadPixel(list->Left + 3, list->Top + 2 * h + h / 2) & 0xFFFFFFu, Rgb(20, 26, 34));
        // The templates themselves stay hidden where they were laid out.
        EXPECT_FALSE(dialog->GetProject().FindObject("GroupPanel")->GetControl()->Visible);
        context->Shutdown();
        context.Reset();
        MainThreadQueue::DrainAll();
    }
    GameCenter::StockGroups().Clear();
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    (void)chdir(cwd);
}

} // namespace
