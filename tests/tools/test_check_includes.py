"""The layer check: a tree of small files per case, checked by tools/check_includes.py."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "check_includes.py")


def run_check(files):
    """Writes {path: text} into a fresh tree and runs the check on it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckIncludesTest(unittest.TestCase):
    def test_the_tree_passes(self):
        done = subprocess.run([sys.executable, SCRIPT, ROOT], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_cases(self):
        cases = [
            # (file, its include, passes)
            ("Vexo/widgets/label.cpp", '#include "Vexo/ui/control.h"', True),
            ("Vexo/ui/control.cpp", '#include "Vexo/widgets/label.h"', False),  # widgets register
            ("Vexo/widgets/memo.cpp", '#include "Vexo/html/htmlviewer.h"', False),
            ("Vexo/base/clock.cpp", '#include "Vexo/display/image.h"', False),
            ("Vexo/files/path.cpp", '#include "Vexo/markup/markupnode.h"', False),
            ("Vexo/crypto/gzip.cpp", '#include "Vexo/files/path.h"', False),
            ("Vexo/display/image.cpp", '#include "Vexo/ui/canvas.h"', False),
            ("Vexo/ui/ui.cpp", '#include "source/frame/rtcontext.h"', False),
            ("Vexo/ui/ui.cpp", '#include "platform/userdirs.h"', False),
            ("Vexo/display/glesdisplay.cpp", "#include <GLES/gl.h>", True),
            ("Vexo/display/glesdisplay.cpp", "#include <EGL/egl.h>", False),
            ("source/net/socket.cpp", "#include <mbedtls/ssl.h>", False),
            ("source/net/http.cpp", "#include <curl/curl.h>", False),
            ("platform/tls.cpp", "#include <mbedtls/ssl.h>", True),
            ("platform/winform.cpp", "#include <X11/Xlib.h>", True),
            ("platform/winform.cpp", '#include "source/frame/rtcontext.h"', False),
            ("engine/device/dx.cpp", '#include "Vexo/base/cslock.h"', True),
            ("engine/device/dx.cpp", '#include "platform/headlessgl.h"', False),
            ("engine/device/dx.cpp", '#include "engine/scene/scene.h"', False),
            ("engine/world/w.cpp", '#include "engine/device/dx.h"', True),
            ("engine/scene/area.cpp", '#include "engine/world/dcworld.h"', True),
            ("engine/world/w.cpp", '#include "engine/scene/worldbase.h"', True),
            ("engine/device/dx.cpp", '#include "engine/world/dcworld.h"', False),
            ("source/shell/app.cpp", '#include "engine/device/dx.h"', True),
            ("source/market/g.cpp", '#include "platform/userdirs.h"', True),
        ]
        for path, include, passes in cases:
            with self.subTest(path=path, include=include):
                rc, out = run_check({path: include + "\n"})
                self.assertEqual(rc == 0, passes, out)
                if not passes:
                    self.assertIn(path + ":1:", out)

    def test_source_folders_include_downwards(self):
        cases = [
            # (file, its include, passes)
            ("source/frame/customui.cpp", '#include "source/frame/rtcontext.h"', True),
            ("source/frame/customui.cpp", '#include "engine/device/dx.h"', True),
            ("source/frame/customui.cpp", '#include "source/market/stringpreset.h"', False),
            ("source/frame/rtcontext.cpp", '#include "source/shell/app.h"', False),
            ("source/frame/appconfig.cpp", '#include "source/net/httprequest.h"', False),
            ("source/net/imagecache.cpp", '#include "source/frame/atomicfile.h"', True),
            ("source/net/schoolapi.h", '#include "source/market/gcarray.h"', False),
            ("source/net/feedbroadcast.cpp", '#include "source/shell/customuimanager.h"', False),
            ("source/market/gamecenter.cpp", '#include "source/net/httprequest.h"', True),
            ("source/market/gamecenter.cpp", '#include "source/lists/viewstockui.h"', False),
            ("source/dialogs/searchui.cpp", '#include "source/market/stockpreset.h"', True),
            ("source/dialogs/searchui.cpp", '#include "source/lists/stocksearch.h"', False),
            ("source/lists/groupeditui.cpp", '#include "source/dialogs/addgroupui.h"', True),
            ("source/realtime/fivepriceviewui.cpp", '#include "source/lists/viewpageframeui.h"', True),
            ("source/realtime/customrealtimechartui.h", '#include "source/charts/chartcursor.h"', False),
            ("source/charts/analysekui.cpp", '#include "source/realtime/fivepriceviewui.h"', True),
            ("source/realtime/analyserealtimechartui.cpp", '#include "source/flow/flowcaption.h"', False),
            ("source/flow/analysepriceui.cpp", '#include "source/charts/analysekui.h"', False),  # one rank
            ("source/overview/market1ui.cpp", '#include "source/shell/mainframeui.h"', False),
            ("source/shell/mainframeui.cpp", '#include "source/overview/marketui.h"', True),
            ("source/shell/app.cpp", '#include "source/frame/customui.h"', True),
            ("source/newarea/x.cpp", '#include "source/frame/customui.h"', False),  # unranked
            ("source/frame/customui.cpp", '#include "source/newarea/x.h"', False),
            ("source/newarea/x.cpp", '#include "source/newarea/y.h"', True),
        ]
        for path, include, passes in cases:
            with self.subTest(path=path, include=include):
                rc, out = run_check({path: include + "\n"})
                self.assertEqual(rc == 0, passes, out)
                if not passes:
                    self.assertIn(path + ":1:", out)

    def test_code_stays_in_area_folders(self):
        cases = [
            ("Vexo/stray.cpp", False),
            ("Vexo/stray.h", False),
            ("source/stray.cpp", False),
            ("source/main.cpp", True),
            ("source/frame/rtcontext.cpp", True),
        ]
        for path, passes in cases:
            with self.subTest(path=path):
                rc, out = run_check({path: "int x;\n"})
                self.assertEqual(rc == 0, passes, out)


if __name__ == "__main__":
    unittest.main()
