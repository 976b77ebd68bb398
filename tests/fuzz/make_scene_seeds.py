#!/usr/bin/python3
"""Writes the seed files of fuzz_sceneobject (scene-object documents as XML
text and as binary nodes) and fuzz_keyframes (a step byte, then a "Tracks"
element). Run from anywhere; the files land in corpus/<target>/."""
from make_markup_seeds import node
from seedfiles import write_seeds


def element(name, children=(), value=""):
    return "<%s>%s%s</%s>" % (name, value, "".join(children), name)


def leaf(name, value):
    return element(name, value=value)


CLIP = element("Tracks", [
    leaf("Duration", "2"), leaf("Loopable", "1"), leaf("AutoPlay", "1"), leaf("PlaySpeed", "1.5"),
    element("Track", [leaf("Name", "Position"), leaf("Type", "3"), leaf("Lerp", "2"),
                      leaf("Key", "0 0 0 0"), leaf("Key", "1 1 2 3"), leaf("Key", "2 0 0 0")]),
    element("Track", [leaf("Name", "Scale"), leaf("Type", "1"), leaf("Lerp", "0"),
                      leaf("Key", "0 1"), leaf("Key", "1 2")]),
    element("Track", [leaf("Name", "Rotation"), leaf("Type", "4"), leaf("Key", "0 0 0 0 1"),
                      leaf("Key", "2 0 1 0 0")]),
    element("Events", [element("Event", [leaf("Time", "0.5"), leaf("Name", "say"), leaf("Data", "hi")])]),
])


def scene_seeds():
    dummy = element("Dummy", [leaf("Name", "d"), leaf("ShowTime", "1"), CLIP,
                              element("Child", [element("Objects", [element("Dummy", [leaf("Position", "0 1 0")])])]),
                              leaf("Position", "1 2 3"), leaf("Scale", "2"), leaf("Rotation", "0 0.7071 0 0.7071")])
    camera = element("Camera", [leaf("Name", "cam"), leaf("MaxDistance", "3000"), leaf("Position", "0 100 -500"),
                                leaf("Target", "d"), leaf("FollowDistance", "6000"), leaf("TiltAngle", "95"),
                                leaf("RotateSpeed", "100")])
    light = element("Light", [leaf("Type", "2"), leaf("Color", "1 0.5 0"), leaf("Direction", "0 -1 0"),
                              leaf("Position", "5 5 5"), leaf("Radius", "50"), leaf("ConeAngle", "30")])
    group = element("Group", [leaf("Name", "root"), leaf("InheritPublish", "1"),
                              element("Objects", [dummy, camera, light, element("Light", [leaf("Type", "0")])]),
                              leaf("Show", "1")])
    nested = "<Group><Objects>" * 80 + "<Dummy/>" + "</Objects></Group>" * 80
    binary = node("Group", children=[
        node("Name", "bin"),
        node("Objects", children=[
            node("Dummy", children=[node("Position", "1 2 3"), node("Scale", "0.5")]),
            node("Light", children=[node("Type", "1"), node("Radius", "10")]),
        ]),
    ])
    return {
        "group.xml": group,
        "dummy.xml": element("Group", [element("Objects", [dummy])]),
        "bad-values.xml": element("Group", [element("Objects", [
            element("Dummy", [leaf("Position", "nan 1e30 x"), leaf("Scale", "-1"), leaf("ShowTime", "3")]),
            element("dummy", []), element("Unknown", [leaf("Name", "u")])])]),
        "nested.xml": nested,
        "group.bin": b"\xFF\xFF" + binary,
        "cut.bin": (b"\xFF\xFF" + binary)[:-9],
    }


def keyframe_seeds():
    many = element("Tracks", [leaf("Duration", "100"), element("Track", [leaf("Name", "Scale")] + [
        leaf("Key", "%d %d" % (t, t % 5)) for t in range(200, 0, -1)])])
    return {
        "clip.xml": b"\x50" + CLIP.encode(),
        "many-keys.xml": b"\x44" + many.encode(),
        "odd.xml": b"\x00" + element("Tracks", [
            leaf("Duration", "0.0005"), element("Track", [leaf("Name", "v"), leaf("Type", "7"), leaf("Lerp", "9"),
                                                          leaf("Key", "nan 1"), leaf("Key", "1e30 2"),
                                                          leaf("Key", "")]),
            element("Track", [leaf("Name", "i"), leaf("Type", "0"), leaf("Key", "0 2147483647"),
                              leaf("Key", "1 -2147483648")])]).encode(),
        "reverse.xml": b"\xFF" + element("Tracks", [leaf("Duration", "3"), leaf("RandomStart", "1"),
                                                    leaf("Loopable", "1"), CLIP]).encode(),
    }


def main():
    write_seeds("fuzz_sceneobject", scene_seeds())
    write_seeds("fuzz_keyframes", keyframe_seeds())


if __name__ == "__main__":
    main()
