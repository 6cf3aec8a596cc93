#!/usr/bin/env python3
"""Writes ClipHarbor's picture set as SVG sources into resources/pictures/.

Every picture of the window is drawn here from a few shapes and one palette, so the set stays
consistent: flat, dark, light glyphs on graphite, one blue accent for pressed and active forms.
The build renders the SVG sources to the PNG pictures the program loads by name. Run this
script again after changing a glyph and commit the SVG files it writes.
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pictures")

# Palette
WINDOW = "#16171a"
PANEL = "#1d1e22"
RAISED = "#26282d"
RAISED_EDGE = "#34363d"
GLYPH = "#e4e6eb"
GLYPH_DIM = "#9da1aa"
ACCENT = "#3d8bfd"
ACCENT_EDGE = "#5aa0ff"
ACCENT_DARK = "#2a6fd6"
GREEN = "#2fb67c"

# Glyphs on a 24 x 24 grid, drawn as strokes.
GLYPHS = {
    # rename: a text cursor beside a label
    "rename": '<path d="M4 7h9M4 12h6M4 17h9"/><path d="M17 5v14M15 5h4M15 19h4"/>',
    # compress: arrows pressing inwards onto a bar
    "compress": '<path d="M12 3v6M9 6l3 3 3-3"/><path d="M12 21v-6M9 18l3-3 3 3"/><path d="M5 12h14"/>',
    # convert: two opposite arrows
    "convert": '<path d="M4 8h13M14 5l3 3-3 3"/><path d="M20 16H7M10 13l-3 3 3 3"/>',
    # watermark: a drop over a frame corner
    "watermark": '<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><path d="M12 8c2 2.6 3 4.1 3 5.3a3 3 0 0 1-6 0C9 12.1 10 10.6 12 8z"/>',
    # extract: a film frame with an arrow out of it
    "extract": '<rect x="3.5" y="5.5" width="11" height="13" rx="1.5"/><path d="M6.5 5.5v13M11.5 5.5v13"/><path d="M14 12h7M18 9l3 3-3 3"/>',
    # edit: scissors-like trim marks on a timeline
    "edit": '<path d="M3 16h18"/><path d="M7 12v8M17 12v8"/><path d="M7 4l5 6 5-6"/>',
    # device: a camera
    "device": '<path d="M4 8h3l2-2.5h6L17 8h3v11H4z"/><circle cx="12" cy="13" r="3.5"/>',
    "trash": '<path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13"/><path d="M10.5 10.5v6M13.5 10.5v6"/>',
    "download": '<path d="M12 4v11M7.5 10.5L12 15l4.5-4.5"/><path d="M5 19.5h14"/>',
    "importedit": '<rect x="3.5" y="5.5" width="13" height="13" rx="2"/><path d="M7 15l3-3.5 2.5 2.5 1.5-1.5 2.5 2.5"/><path d="M19 8l2 2-6 6h-2v-2z"/>',
    "meta": '<path d="M5 4.5h10l4 4v11H5z"/><path d="M8.5 11h7M8.5 14.5h7M8.5 18h4"/>',
    "metaremove": '<path d="M5 4.5h10l4 4v11H5z"/><path d="M9 11.5l6 6M15 11.5l-6 6"/>',
    "camera": '<path d="M4 8h3l2-2.5h6L17 8h3v11H4z"/><circle cx="12" cy="13" r="3.5"/>',
    "computer": '<rect x="3.5" y="4.5" width="17" height="11.5" rx="1.5"/><path d="M9 20h6M12 16v4"/>',
    "back": '<path d="M14.5 5.5L8 12l6.5 6.5"/>',
    "template": '<rect x="4.5" y="3.5" width="15" height="17" rx="2"/><path d="M8 8h8M8 12h8M8 16h5"/>',
    "apply": '<path d="M5 12.5l4.5 4.5L19 7.5"/>',
    "pencil": '<path d="M15.5 4.5l4 4L9 19H5v-4z"/><path d="M13 7l4 4"/>',
    "save": '<path d="M5 4.5h11l3 3v12H5z"/><path d="M8 4.5v5h7v-5M8 19.5v-5h8v5"/>',
    "calendar": '<rect x="4" y="5.5" width="16" height="14" rx="2"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4"/>',
}

def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')

def glyph(name, size, colour, x, y, width=1.7):
    scale = size / 24.0
    return (f'<g transform="translate({x} {y}) scale({scale})" fill="none" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round">'
            f'{GLYPHS[name]}</g>')

def tile(name, pressed):
    """A 44 x 44 tool button: a rounded tile with a glyph, blue when pressed."""
    fill, edge, ink = (ACCENT, ACCENT_EDGE, "#ffffff") if pressed else (RAISED, RAISED_EDGE, GLYPH)
    body = (f'<rect x="0.5" y="0.5" width="43" height="43" rx="10" fill="{fill}" stroke="{edge}"/>'
            + glyph(name, 24, ink, 10, 10))
    return svg(44, 44, body)

def pill(accent, pressed):
    """A 150 x 30 action button background; the button draws its own title over it."""
    if accent:
        fill, edge = (ACCENT_DARK, ACCENT_EDGE) if pressed else (ACCENT, ACCENT_EDGE)
    else:
        fill, edge = (ACCENT, ACCENT_EDGE) if pressed else (RAISED, RAISED_EDGE)
    return svg(150, 30, f'<rect x="0.5" y="0.5" width="149" height="29" rx="7" fill="{fill}" stroke="{edge}"/>')

def segment(name, active):
    """A 36 x 28 segment of the photo source switch."""
    fill, ink = (ACCENT, "#ffffff") if active else (RAISED, GLYPH_DIM)
    return svg(36, 28, f'<rect x="0.5" y="0.5" width="35" height="27" rx="6" fill="{fill}" stroke="{RAISED_EDGE}"/>'
               + glyph(name, 18, ink, 9, 5))

def light(colour, mark, ring):
    """A 14 x 14 title-bar light; `mark` draws its symbol."""
    body = f'<circle cx="7" cy="7" r="6.25" fill="{colour}" stroke="{ring}" stroke-width="0.75"/>'
    if mark:
        body += f'<g fill="none" stroke="#3a0b08" stroke-width="1.4" stroke-linecap="round">{mark}</g>'
    return svg(14, 14, body)

def panel(w, h, fill, top_line=None, bottom_line=None):
    body = f'<rect width="{w}" height="{h}" fill="{fill}"/>'
    if top_line:
        body += f'<rect width="{w}" height="1" fill="{top_line}"/>'
    if bottom_line:
        body += f'<rect y="{h-1}" width="{w}" height="1" fill="{bottom_line}"/>'
    return svg(w, h, body)

def pictures():
    p = {}
    # Tool buttons of the video and photo bars; a button without its own pressed form keeps its
    # picture while it is held.
    for name, g in [("renamebtn", "rename"), ("compressbtn", "compress"), ("convertbtn", "convert"),
                    ("watermarkbtn", "watermark"), ("extractbtn", "extract"), ("editbtn", "edit"),
                    ("opendevice", "device"), ("delete", "trash"), ("downloadphoto", "download"),
                    ("importphototoedit", "importedit"), ("editphotometa", "meta"),
                    ("deletemetadata", "metaremove"), ("savechanges", "calendar"),
                    ("editexifnom", "pencil")]:
        p[name] = tile(g, False)
    for stem, g in [("back", "back"), ("template", "template"), ("apply", "apply"), ("edit", "pencil")]:
        p[stem + "nom"] = tile(g, False)
        p[stem + "down"] = tile(g, True)
    # Action buttons with titles.
    p["extractmetanom"] = pill(False, False)
    p["extractmetadown"] = pill(False, True)
    p["quickactnom"] = pill(False, False)
    p["quickactdown"] = pill(False, True)
    p["savechangenom"] = pill(True, False)
    p["savechangedown"] = pill(True, True)
    # Photo source switch.
    p["cameraphotonom"] = segment("camera", False)
    p["cameraphotodown"] = segment("camera", True)
    p["localphotonom"] = segment("computer", False)
    p["localphotodown"] = segment("computer", True)
    # Title-bar lights: the current form with symbols shown on press, and the older plain form.
    cross = '<path d="M4.6 4.6l4.8 4.8M9.4 4.6l-4.8 4.8"/>'
    p["Close_Nom"] = light("#ec5f57", None, "#d1473f")
    p["Close_Down"] = light("#b8433c", cross, "#9d342e")
    p["Min_Nom"] = light("#f2b84b", None, "#d89d31")
    p["Resize_Nom"] = light("#39c463", None, "#27a64c")
    p["titlebarred"] = light("#ec5f57", None, "#ec5f57")
    p["titlebarreddown"] = light("#b8433c", None, "#b8433c")
    p["titlebaryellow"] = light("#f2b84b", None, "#f2b84b")
    p["titlebargreen"] = light("#39c463", None, "#39c463")
    # Backgrounds, scaled to their views.
    p["mainwindow"] = panel(64, 64, WINDOW)
    p["bottomwindow"] = panel(64, 32, PANEL, top_line=RAISED_EDGE)
    p["mainBottomImage"] = panel(64, 32, PANEL, top_line=RAISED_EDGE)
    p["bgroud"] = panel(64, 64, PANEL)
    p["editimageview"] = panel(64, 64, "#1a1b1f")
    p["blackground"] = panel(64, 64, "#121315")
    p["windowtopbanner"] = panel(64, 38, "#1b1c20", bottom_line="#2c2e34")
    # Artwork placeholder: a dashed frame with a picture glyph.
    p["artworkimage"] = svg(160, 160,
        f'<rect x="1" y="1" width="158" height="158" rx="14" fill="{RAISED}" stroke="{RAISED_EDGE}" '
        f'stroke-width="2" stroke-dasharray="8 6"/>'
        f'<g transform="translate(48 48) scale(2.667)" fill="none" stroke="{GLYPH_DIM}" stroke-width="1.3" '
        f'stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="4" width="18" height="16" rx="2"/>'
        f'<circle cx="9" cy="9.5" r="1.8"/><path d="M4 18l5-5 3.5 3.5L15 14l5 5"/></g>')
    # Hint shown over the empty media table.
    p["dropmedia"] = svg(96, 96,
        f'<rect x="2" y="2" width="92" height="92" rx="18" fill="none" stroke="#3a3d45" stroke-width="2.5" '
        f'stroke-dasharray="9 7"/>' + glyph("download", 44, "#6f7480", 26, 24, 1.4))
    # Application icon: a harbour of stacked clips.
    p["clipharbor"] = svg(256, 256,
        f'<rect x="8" y="8" width="240" height="240" rx="54" fill="#1d1f24"/>'
        f'<rect x="8.5" y="8.5" width="239" height="239" rx="53.5" fill="none" stroke="#31343b" stroke-width="1"/>'
        f'<rect x="58" y="70" width="140" height="26" rx="8" fill="#2f3340"/>'
        f'<rect x="50" y="106" width="156" height="30" rx="9" fill="#3a4256"/>'
        f'<rect x="42" y="146" width="172" height="52" rx="12" fill="{ACCENT}"/>'
        f'<path d="M116 157v30l26-15z" fill="#ffffff"/>')
    return p

def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(pictures().items()):
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)

if __name__ == "__main__":
    main()
