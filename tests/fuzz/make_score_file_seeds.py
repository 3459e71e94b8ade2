#!/usr/bin/env python3
"""Writes the hostile seeds of the score-file fuzz corpus from two_staves.xml:
a nesting at the depth bound and one past it, a stave whose layout name
matches no stave layout, a score of 4,000 systems and a container with an
entry name of 60,000 bytes. Run it from any folder; it writes beside itself
into seeds/score_file/."""
import os
import re
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
seeds = os.path.join(here, "seeds", "score_file")
with open(os.path.join(seeds, "two_staves.xml"), encoding="utf-8-sig") as f:
    base = f.read()


def write_xml(name, text):
    with open(os.path.join(seeds, name), "w", encoding="utf-8") as f:
        f.write(text)


def write_zip(name, entries):
    with zipfile.ZipFile(os.path.join(seeds, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)


def nested(depth):
    return "<n>" * depth + "</n>" * depth


# The score element is level 1 and info level 2, so the nesting inside info
# reaches 2 + depth levels.
write_xml("deep_info_at_bound.xml", base.replace("<encodingSoftware />", nested(254)))
write_xml("deep_info_past_bound.xml", base.replace("<encodingSoftware />", nested(255)))
write_xml("deep_chord_past_bound.xml", base.replace("<duration base=\"1/8\" />", nested(400), 1))
write_xml("dangling_layout.xml", base.replace("layout=\"unbenannt1\"", "layout=\"gibtsnicht\"", 1))
write_xml("dangling_layout_second.xml", base.replace("layout=\"unbenannt2\"", "layout=\"gibtsnicht\"", 1))

system = re.search(r"\t\t<system .*?</system>\n", base, re.S).group(0)
many = base.replace(system, system * 4000)
write_zip("systems_4000.zrdx", [("score.xml", many.encode("utf-8"))])
write_zip("long_entry_name.zrdx", [("score.xml", base.encode("utf-8")), ("o" * 60000 + ".wmf", b"x")])
