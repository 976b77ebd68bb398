#!/usr/bin/python3
"""Writes the seed files of fuzz_effects: groups of textured effects,
particle systems, trails and labels as XML text, the program's own fire
templates among them, some with hostile values. Run from anywhere; the files
land in corpus/fuzz_effects/."""
import os
import re

from seedfiles import HERE, write_seeds


def element(name, children=(), value=""):
    return "<%s>%s%s</%s>" % (name, value, "".join(children), name)


def leaf(name, value):
    return element(name, value=value)


def fire_templates():
    path = os.path.join(HERE, "..", "..", "media", "fx", "fx.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"<PrtSystem>.*?</PrtSystem>", text, re.S)


def seeds():
    fires = fire_templates()
    out = {"fire.xml": element("Group", [element("Objects", fires)])}
    out["sprite.xml"] = element("Group", [element("Objects", [
        element("Sprite", [leaf("Name", "s"), leaf("BlendFunction", "2"), leaf("Size", "4"), leaf("Color", "1 .5 0"),
                           leaf("Opacity", "0.5"), leaf("CenterOffset", "1 1"), leaf("uvSize", ".5 .5")]),
        element("Halo", [leaf("LayerCount", "4"), leaf("Spin", "30"), leaf("BillboardType", "1")]),
        element("Label", [leaf("Caption", "AB\xe4\xb8\x80"), leaf("IndexText", "ABC"), leaf("Alignment", "1"),
                          leaf("IndexTextPadding", "2"), leaf("EnableZTest", "1")]),
    ])])
    out["radiance.xml"] = element("Group", [element("Objects", [
        element("Radiance", [leaf("MaxEdges", "8"), leaf("SubdivideThreshold", "0.01"), leaf("LifeSpan", "1"),
                             leaf("Axis", "0 2 0"), leaf("AxisBias", "-1"), leaf("BillboardType", "1"),
                             element("Tracks", [leaf("Duration", "1"), leaf("AutoPlay", "1"), leaf("Loopable", "1"),
                                                element("Track", [leaf("Name", "Position"), leaf("Type", "3"),
                                                                  leaf("Key", "0 0 0 0"), leaf("Key", "1 50 0 0")])])]),
    ])])
    out["hostile.xml"] = element("Group", [element("Objects", [
        element("PrtSystem", [leaf("MaxParticles", "99999999"), leaf("EmitRate", "1e30"), leaf("LifeSpan", "nan"),
                              leaf("PreUpdateTime", "1e9"), leaf("SizeStart", "inf -inf"), leaf("EmitDir", "0 0 0"),
                              leaf("InLocalSpace", "1"), leaf("AlignToVelocity", "1"), leaf("Speed", "1e38 1e38")]),
        element("PrtSystem", [leaf("MaxParticles", "-4"), leaf("EmitRate", "-1"), leaf("LifeSpan", "-2 5")]),
        element("Radiance", [leaf("MaxEdges", "1"), leaf("SubdivideThreshold", "1e-30")]),
        element("Halo", [leaf("LayerCount", "2147483647")]),
    ])])
    return out


if __name__ == "__main__":
    write_seeds("fuzz_effects", seeds())
