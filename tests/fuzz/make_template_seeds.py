#!/usr/bin/python3
"""Writes the seed files of fuzz_templates (template files as XML text and as
binary nodes), fuzz_sceneevents (event texts, one command a line) and
fuzz_scenefile (scene files). Run from anywhere; the files land in
corpus/<target>/."""
from make_markup_seeds import node
from seedfiles import write_seeds


def element(name, children=(), value=""):
    return "<%s>%s%s</%s>" % (name, value, "".join(children), name)


def leaf(name, value):
    return element(name, value=value)


def templates(objects, image_path=None):
    children = [leaf("ImagePath", image_path)] if image_path is not None else []
    return "<?xml version='1.0'?>" + element("Templates", children + [element("Objects", objects)])


def template_seeds():
    dummy = element("Dummy", [leaf("Name", "d"), leaf("Position", "1 2 3"), leaf("Scale", "2")])
    group = element("Group", [leaf("Name", "g"), element("Objects", [
        element("Dummy", [leaf("Name", "a")]), element("Light", [leaf("Type", "1"), leaf("Radius", "5")]),
        element("Area", [leaf("Name", "inner"), leaf("Templates", "fx/fx.xml")])])])
    nested = "<Group><Name>deep</Name><Objects>" + "<Group><Objects>" * 90 + "<Dummy/>" + \
        "</Objects></Group>" * 90 + "</Objects></Group>"
    binary = node("Templates", children=[
        node("ImagePath", "img;../shared"),
        node("Objects", children=[
            node("Dummy", children=[node("Name", "b"), node("Scale", "0.5")]),
            node("Camera", children=[node("Name", "c"), node("FollowDistance", "10")]),
        ]),
    ])
    return {
        "basic.xml": templates([dummy, group], "img"),
        "duplicates.xml": templates([dummy, dummy, element("Unknown", [leaf("Name", "u")]),
                                     element("Area", [leaf("Name", "scene")])]),
        "nested.xml": templates([nested]),
        "no-objects.xml": "<T><ImagePath>x</ImagePath></T>",
        "many.xml": templates([element("Dummy", [leaf("Name", "t%d" % i)]) for i in range(300)]),
        "templates.bin": b"\xFF\xFF" + binary,
        "cut.bin": (b"\xFF\xFF" + binary)[:-7],
    }


def event_seeds():
    return {
        "create.txt": "create_child a fx\ncreate_child a grp\ncreate_at_scene b fx 1 2 3\n"
                      "create_at_scene c fx\ncreate_at_scene d fx 0 10000 0\ncreate_at_joint j fx hand\n",
        "show.txt": "hide\nshow\nhide_child a\nshow_child a\nhide_scene_obj s1\nshow_scene_obj s0\n"
                    "set_property Show 0\nset_property Position 1 2 3\nset_property Nonsense 5\nset_property\n",
        "destroy.txt": "create_child a fx\ndestroy_child a\ndestroy\ndestroy\nplay_anim walk\nplay_child_anim in run\n",
        "shake.txt": "camera_shake 2 1\ncamera_shake 3 0.5\ncamera_shake nan inf\ncamera_shake 1e38 -1\n"
                     "camera_shake\n",
        "junk.txt": "\x00\xff create_child\n \n\n" + "unknown word\n" * 20,
    }


def scene_seeds():
    objects = element("Objects", [
        element("Dummy", [leaf("Template", "fx"), leaf("Name", "a"), leaf("Position", "1 2 3")]),
        element("Dummy", [leaf("Name", "no-template")]),
        element("Area", [leaf("Template", "scene")]),
    ])
    full = element("Area", [leaf("Name", "s"), leaf("P2W", "missing.p2w"), leaf("BSP", "x.bsp"),
                            leaf("Templates", "elsewhere/fx.xml"), leaf("Ambient", "1 1 1"),
                            leaf("FogColor", "nan 2"), leaf("FogDensity", "-1"), leaf("ImagePath", "img;$/x"),
                            leaf("EstimatedOpenFiles", "99999999999"), leaf("MainCamera", "cam"),
                            leaf("MainLight", "fx"), leaf("Sky", "sun"), leaf("MainEntity", "a"), objects])
    binary = node("Area", children=[node("Name", "b"), node("MainLight", "sun"),
                                    node("Objects", children=[node("Dummy", children=[node("Template", "fx")])])])
    return {
        "empty.xml": "<Area></Area>",
        "full.xml": full,
        "scene.bin": b"\xFF\xFF" + binary,
        "cut.bin": (b"\xFF\xFF" + binary)[:-5],
    }


def main():
    write_seeds("fuzz_templates", template_seeds())
    write_seeds("fuzz_sceneevents", event_seeds())
    write_seeds("fuzz_scenefile", scene_seeds())


if __name__ == "__main__":
    main()
