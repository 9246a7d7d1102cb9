#!/usr/bin/env python3
"""Writes the shell artwork (sidebar, tray, mini window, about) as small SVG files.

The pictures are plain SVG that QtSvg renders: gradients, paths and simple
text only (no filters, masks, styles or external links). Icons are line
drawings on a 24-unit grid with round caps, reused at every size.

Usage: draw_shell.py [output folder]   (default: ../shell next to this script)
"""
import math
import os
import sys

FONT = "WenQuanYi Micro Hei"
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell")

# Palette: deep blue to teal, white line work, one bright teal accent.
NAVY, BLUE, TEAL = "#15316a", "#1c5597", "#117c8a"
ACCENT, ACCENT_DEEP = "#5eead4", "#14b8a6"
INK = "#eaf4ff"

# Line glyphs on a 24 grid, drawn with stroke and no fill unless marked.
GLYPHS = {
    "rocket": '<path d="M12 2.6c3 2.3 4.4 5.7 3.9 10.1L14.3 16H9.7l-1.6-3.3C7.6 8.3 9 4.9 12 2.6z"/>'
              '<circle cx="12" cy="8.8" r="1.6" fill="{ink}" stroke="none"/>'
              '<path d="M8.2 12.4 5.6 15v4.2l3.6-2.6M15.8 12.4l2.6 2.6v4.2l-3.6-2.6M12 19v2.4"/>',
    "globe": '<circle cx="12" cy="12" r="9"/>'
             '<path d="M12 3c-2.4 2.6-3.7 5.6-3.7 9s1.3 6.4 3.7 9c2.4-2.6 3.7-5.6 3.7-9S14.4 5.6 12 3zM3 12h18"/>',
    "monitor": '<rect x="2.8" y="3.8" width="18.4" height="12.4" rx="2"/><path d="M12 16.4v3.8M7.8 20.4h8.4"/>',
    "toolbox": '<rect x="2.8" y="7.6" width="18.4" height="12.6" rx="2"/>'
               '<path d="M8.6 7.6V5.4c0-.6.4-1 1-1h4.8c.6 0 1 .4 1 1v2.2M2.8 12.6h18.4M12 11.2v3"/>',
    "info": '<circle cx="12" cy="12" r="9"/><path d="M12 11v5.4"/>'
            '<circle cx="12" cy="7.7" r="1.2" fill="{ink}" stroke="none"/>',
    "apps": '<rect x="3.5" y="3.5" width="7" height="7" rx="1.8"/><rect x="13.5" y="3.5" width="7" height="7" rx="1.8"/>'
            '<rect x="3.5" y="13.5" width="7" height="7" rx="1.8"/><path d="M17 13.8v6.4M13.8 17h6.4"/>',
    "cloud": '<path d="M7.4 19h9.8a4.1 4.1 0 0 0 .4-8.2 5.6 5.6 0 0 0-10.8-1.3A4.8 4.8 0 0 0 7.4 19z"/>'
             '<path d="M12 16.4v-5.2M9.7 13.4 12 11.1l2.3 2.3"/>',
    "mail": '<path d="M6.2 4.6h13a2 2 0 0 1 2 2v8.6"/><rect x="2.8" y="8" width="15.4" height="11.4" rx="2"/>'
            '<path d="M3.4 9.2l7.1 4.9 7.1-4.9"/>',
    "search": '<circle cx="10.5" cy="10.5" r="6.6"/><path d="M15.4 15.4l5.3 5.3"/>'
              '<path d="M10.5 7.2v6.6M7.2 10.5h6.6" stroke-width="1.6" stroke-opacity=".75"/>',
    "weather": '<circle cx="9" cy="8.6" r="3.3"/>'
               '<path d="M9 2.2v1.3M2.6 8.6h1.3M4.5 4.1l.9.9M13.5 4.1l-.9.9M4.5 13.1l.9-.9"/>'
               '<path d="M9.2 20.6h8.6a3.6 3.6 0 0 0 .3-7.2 5 5 0 0 0-9.4 1.2 3 3 0 0 0 .5 6z" fill="{cut}"/>',
    "memo": '<path d="M5 3.6h14c.8 0 1.4.6 1.4 1.4v9.8l-5.6 5.6H5c-.8 0-1.4-.6-1.4-1.4V5c0-.8.6-1.4 1.4-1.4z"/>'
            '<path d="M20.4 14.8h-4.2c-.8 0-1.4.6-1.4 1.4v4.2M7.8 8.6h8.4M7.8 12.4h5"/>',
    "alarm": '<circle cx="12" cy="13" r="7.4"/><path d="M12 9.4v3.8l2.4 1.6M3.6 5.8l3-2.8M20.4 5.8l-3-2.8M7 19l-1.6 2M17 19l1.6 2"/>',
    "diary": '<path d="M5 19.6V5c0-1.1.9-2 2-2h12v14.6H7c-1.1 0-2 .9-2 2s.9 2 2 2h12v-4"/>'
             '<path d="M12 13.6s-3-1.9-3-3.9a1.6 1.6 0 0 1 3-.8 1.6 1.6 0 0 1 3 .8c0 2-3 3.9-3 3.9z" fill="{ink}"/>',
    "calendar": '<rect x="3" y="4.6" width="18" height="16.4" rx="2.2"/><path d="M3 9.8h18M8 2.8v3.6M16 2.8v3.6"/>'
                '<g fill="{ink}" stroke="none"><circle cx="8" cy="13.6" r="1.2"/><circle cx="12" cy="13.6" r="1.2"/>'
                '<circle cx="16" cy="13.6" r="1.2"/><circle cx="8" cy="17.4" r="1.2"/><circle cx="12" cy="17.4" r="1.2"/></g>',
    "process": '<rect x="2.6" y="4" width="18.8" height="16" rx="2.6"/><path d="M5.6 12.6h3l2-4.6 3 8.2 2-3.6h2.8"/>',
    "disc": '<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="2.4"/>'
            '<path d="M12 6.2a5.8 5.8 0 0 1 5.8 5.8" stroke-opacity=".7"/>',
    "shield": '<path d="M12 2.8l7.4 3v5.6c0 4.6-3.1 8-7.4 9.8-4.3-1.8-7.4-5.2-7.4-9.8V5.8z"/><path d="M8.7 12l2.3 2.3 4.4-4.5"/>',
    "database": '<ellipse cx="12" cy="5.8" rx="7.4" ry="2.8"/>'
                '<path d="M4.6 5.8v12.4c0 1.5 3.3 2.8 7.4 2.8s7.4-1.3 7.4-2.8V5.8M4.6 12c0 1.5 3.3 2.8 7.4 2.8s7.4-1.3 7.4-2.8"/>',
}


def glyph(name, x, y, size, width=2.0, ink="#ffffff", opacity=1.0, cut="none"):
    """A glyph scaled to size px with its top-left at (x, y); width is in grid units."""
    s = size / 24.0
    body = GLYPHS[name].replace("{ink}", ink).replace("{cut}", cut)
    op = f' stroke-opacity="{opacity:g}" fill-opacity="{opacity:g}"' if opacity < 1 else ""
    return (f'<g transform="translate({x:g} {y:g}) scale({s:.4g})" fill="none" stroke="{ink}" stroke-width="{width:g}"'
            f' stroke-linecap="round" stroke-linejoin="round"{op}>{body}</g>')


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1, user=False):
    units = ' gradientUnits="userSpaceOnUse"' if user else ""
    s = "".join(f'<stop offset="{o:g}" stop-color="{c}"' + (f' stop-opacity="{a:g}"' if a < 1 else "") + "/>"
                for o, c, a in [(t + (1,))[:3] for t in stops])
    return f'<linearGradient id="{id_}" x1="{x1:g}" y1="{y1:g}" x2="{x2:g}" y2="{y2:g}"{units}>{s}</linearGradient>'


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="{w}" height="{h}"'
            f' viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def text(x, y, size, content, fill=INK, anchor="middle", bold=False, opacity=1.0):
    # The CJK font has no bold face and QtSvg does not embolden, so bold text is
    # drawn twice, half a pixel apart.
    op = f' fill-opacity="{opacity:g}"' if opacity < 1 else ""
    one = (f'<text x="{{:g}}" y="{y:g}" font-family="{FONT}" font-size="{size:g}"'
           f' text-anchor="{anchor}" fill="{fill}"{op}>{content}</text>')
    return one.format(x) + (one.format(x + 0.5) if bold else "")


def write(name, content):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write(content)


# ---------------------------------------------------------------- sidebar body

def sidebar_bg():
    defs = (lin("b", [(0, NAVY), (0.14, "#1a3f80"), (0.5, BLUE), (0.78, TEAL), (1, TEAL)])
            + lin("s", [(0, "#ffffff", 0.16), (1, "#ffffff", 0)], 0, 0, 0, 44, user=True)
            + lin("r", [(0, "#081a3d", 0.36), (1, "#081a3d", 0.22)], 0, 0, 1, 0))
    body = ('<rect width="223" height="560" fill="url(#b)"/>'
            '<rect width="223" height="44" fill="url(#s)"/>'
            '<ellipse cx="200" cy="0" rx="110" ry="60" fill="#ffffff" fill-opacity=".05"/>'
            '<rect width="26" height="560" fill="url(#r)"/>'
            '<path d="M26.5 40V560" stroke="#ffffff" stroke-opacity=".12"/>'
            '<path d="M20 .5H203" stroke="#ffffff" stroke-opacity=".3"/>')
    return svg(223, 560, body, defs)


def sidebar_bottom():
    defs = (lin("b", [(0, TEAL), (1, "#0d6874")])
            + lin("p", [(0, "#052c3a", 0.42), (1, "#052c3a", 0.26)])
            + lin("r", [(0, "#081a3d", 0.36), (1, "#081a3d", 0.22)], 0, 0, 1, 0))
    grip = "".join(f'<path d="M{206 - w:g} {y}h{2 * w:g}"/>' for w, y in [(6, 39), (4, 43), (2, 47)])
    body = ('<rect width="223" height="64" fill="url(#b)"/>'
            '<rect width="26" height="64" fill="url(#r)"/>'
            '<path d="M26.5 0V64" stroke="#ffffff" stroke-opacity=".12"/>'
            '<path d="M30 .5H200" stroke="#ffffff" stroke-opacity=".16"/>'
            '<rect x="40.5" y="26.5" width="127" height="22" rx="11" fill="url(#p)"/>'
            '<path d="M51 27h106" stroke="#000000" stroke-opacity=".2"/>'
            '<path d="M51 48.5h106" stroke="#ffffff" stroke-opacity=".18"/>'
            f'<g stroke="#ffffff" stroke-opacity=".7" stroke-width="1.6" stroke-linecap="round">{grip}</g>')
    return svg(223, 64, body, defs)


def title():
    defs = (lin("p", [(0, "#0c2a5a", 0.6), (1, "#0a2148", 0.45)])
            + lin("e", [(0, ACCENT, 0), (1, ACCENT, 0.9)], 0, 0, 1, 0))
    body = ('<rect x=".5" y=".5" width="182" height="30" rx="15" fill="url(#p)" stroke="#ffffff" stroke-opacity=".26"/>'
            '<path d="M14 1.5H169" stroke="#ffffff" stroke-opacity=".22"/>'
            f'<path d="M15.5 15.5l3-3 3 3-3 3z" fill="{ACCENT}"/><path d="M161.5 15.5l3-3 3 3-3 3z" fill="{ACCENT}"/>'
            '<rect x="25" y="15" width="18" height="1" fill="url(#e)"/>'
            '<rect x="140" y="15" width="18" height="1" fill="url(#e)" transform="rotate(180 149 15.5)"/>')
    return svg(183, 31, body, defs)


BANNERS = {
    # name, glyph, gradient top-left, bottom-right, subtitle
    "common": ("常用工具", "apps", "#1cc3ae", "#0b6f8c", "自选常用程序"),
    "network": ("网络工具", "globe", "#3aa3f5", "#1d44b8", "4 款网络助手"),
    "computer": ("电脑工具", "monitor", "#7a86f5", "#3b2fb0", "8 款实用工具"),
}


def banner(key):
    name, g, c1, c2, sub = BANNERS[key]
    defs = (lin("b", [(0, c1), (1, c2)], 0, 0, 1, 1)
            + lin("s", [(0, "#ffffff", 0.22), (1, "#ffffff", 0)], 0, 0, 0, 56, user=True))
    rings = "".join(f'<circle cx="136" cy="30" r="{r}" fill="none" stroke="#ffffff" stroke-opacity="{o:g}" stroke-width="{w:g}"/>'
                    for r, o, w in [(9, .22, 2), (16, .14, 1.5), (23, .08, 1.2)])
    dots = "".join(f'<circle cx="{14 + 7 * i}" cy="{12 + 7 * j}" r=".9" fill="#ffffff" fill-opacity=".3"/>'
                   for i in range(4) for j in range(3))
    body = ('<rect x="2" y="3" width="157" height="107" rx="14" fill="#061a3a" fill-opacity=".3"/>'
            '<rect x="1" y="1" width="159" height="107" rx="14" fill="url(#b)"/>'
            '<path d="M15 1h131a14 14 0 0 1 14 14v41H1V15A14 14 0 0 1 15 1z" fill="url(#s)"/>'
            + rings + dots +
            '<rect x="1.5" y="1.5" width="158" height="106" rx="13.5" fill="none" stroke="#ffffff" stroke-opacity=".3"/>'
            '<circle cx="36" cy="79" r="21" fill="#ffffff" fill-opacity=".18" stroke="#ffffff" stroke-opacity=".45"/>'
            + glyph(g, 22, 65, 28, 1.8)
            + text(66, 81, 18, name, "#ffffff", "start", True)
            + '<rect x="66" y="87" width="22" height="2" rx="1" fill="#ffffff" fill-opacity=".7"/>'
            + text(66, 102, 10, sub, "#ffffff", "start", opacity=.8))
    return svg(161, 111, body, defs)


# ---------------------------------------------------------------- hotspots

HOTSPOTS = ["rocket", "globe", "monitor", "toolbox", "info"]


def hotspot(n, state):
    g = HOTSPOTS[n - 1]
    if state == "hot":
        defs = lin("h", [(0, "#2fd8c2"), (1, "#1596d6")], 0, 0, 1, 1)
        body = ('<rect x="3" y="2.5" width="21" height="21" rx="6" fill="#041834" fill-opacity=".3"/>'
                '<rect x="2.5" y="1.5" width="21" height="21" rx="6" fill="url(#h)"/>'
                '<path d="M7.5 2h11" stroke="#ffffff" stroke-opacity=".45"/>'
                f'<rect x="0" y="5" width="2" height="14" rx="1" fill="{ACCENT}"/>'
                + glyph(g, 5.5, 4.5, 15, 2.3))
        return svg(26, 25, body, defs)
    if state == "normal":
        body = ('<rect x="2.5" y="1.5" width="21" height="21" rx="6" fill="#ffffff" fill-opacity=".1"'
                ' stroke="#ffffff" stroke-opacity=".16"/>' + glyph(g, 5.5, 4.5, 15, 2.3, opacity=.92))
        return svg(26, 25, body)
    return svg(26, 25, glyph(g, 5.5, 4.5, 15, 2.3, "#cfe0f5", .55))


# ---------------------------------------------------------------- caption buttons

def minimize(hot):
    back = ('<circle cx="10" cy="10" r="9" fill="#ffffff" fill-opacity=".28"/>' if hot else
            '<circle cx="10" cy="10" r="9" fill="#0a1f45" fill-opacity=".3"/>')
    op = "1" if hot else ".9"
    return svg(20, 23, back + f'<path d="M6 10h8" stroke="#ffffff" stroke-opacity="{op}" stroke-width="2" stroke-linecap="round"/>')


def close(hot):
    back = '<circle cx="12" cy="12" r="9.5" fill="#e5484d"/><path d="M5.5 8.5a8 8 0 0 1 13 0" fill="none" stroke="#ffffff" stroke-opacity=".3"/>' if hot else '<circle cx="12" cy="12" r="9.5" fill="#0a1f45" fill-opacity=".3"/>'
    op = "1" if hot else ".9"
    return svg(24, 23, back + f'<path d="M8.5 8.5l7 7M15.5 8.5l-7 7" stroke="#ffffff" stroke-opacity="{op}" stroke-width="2" stroke-linecap="round"/>')


def about_close(hot):
    if hot:
        back = '<circle cx="10.5" cy="10.5" r="10" fill="#e5484d"/>'
    else:
        back = '<circle cx="10.5" cy="10.5" r="9.5" fill="#0b2450" fill-opacity=".45" stroke="#ffffff" stroke-opacity=".45"/>'
    return svg(21, 21, back + '<path d="M7.2 7.2l6.6 6.6M13.8 7.2l-6.6 6.6" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>')


# ---------------------------------------------------------------- scroll bar

def scroll_track():
    chev_up = '<path d="M8.5 12.5l3-3 3 3" fill="none" stroke="#ffffff" stroke-opacity=".8" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>'
    chev_dn = '<path d="M8.5 131.5l3 3 3-3" fill="none" stroke="#ffffff" stroke-opacity=".8" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>'
    cap = '<rect x="3.5" y="{y}" width="16" height="16" rx="5" fill="#ffffff" fill-opacity=".12" stroke="#ffffff" stroke-opacity=".22"/>'
    body = (cap.format(y=3.5) + chev_up + cap.format(y=124.5) + chev_dn
            + '<rect x="7.5" y="22.5" width="8" height="99" rx="4" fill="#061d3f" fill-opacity=".45" stroke="#ffffff" stroke-opacity=".14"/>')
    return svg(23, 144, body)


def scroll_thumb(hot):
    if hot:
        defs = lin("t", [(0, "#7ff3e0"), (1, ACCENT_DEEP)])
        grip, border = "#ffffff", ".7"
    else:
        defs = lin("t", [(0, "#ffffff"), (1, "#c7dbef")])
        grip, border = "#3a6698", ".9"
    lines = "".join(f'<path d="M6.5 {y}h6"/>' for y in (9, 12.5, 16))
    body = ('<rect x="2.5" y="1" width="15" height="24" rx="7.5" fill="#031430" fill-opacity=".3"/>'
            f'<rect x="2" y=".5" width="15" height="23.5" rx="7.5" fill="url(#t)" stroke="#ffffff" stroke-opacity="{border}"/>'
            f'<g stroke="{grip}" stroke-opacity=".75" stroke-width="1.4" stroke-linecap="round">{lines}</g>')
    return svg(19, 25, body, defs)


# ---------------------------------------------------------------- tool tiles

TOOLS = [
    # id, name, glyph, badge colours
    ("netdisk", "网络硬盘", "cloud", "#4cc3fa", "#0a78c2"),
    ("mailer", "邮件群发", "mail", "#fda55e", "#e0591a"),
    ("search", "全能搜索", "search", "#b29bfb", "#7338e0"),
    ("weather", "天气预报", "weather", "#fccd4d", "#f08c0c"),
    ("memo", "备忘录", "memo", "#9bdc4a", "#4f9a18"),
    ("alarm", "闹铃设定", "alarm", "#fb8585", "#d42f3a"),
    ("diary", "亲密日记薄", "diary", "#f78bc6", "#cf2a79"),
    ("calendar", "日历薄", "calendar", "#3ddcc4", "#0c8f85"),
    ("process", "进程管理器", "process", "#8f9bfa", "#4a3fe0"),
    ("cdrom", "光驱小管家", "disc", "#3fd6ee", "#0a84a8"),
    ("registry", "注册表备份专家", "shield", "#4fdba6", "#078a5e"),
    ("database", "数据库浏览器", "database", "#6eaefb", "#2456dc"),
]

TILE_CX = 70  # a scroll bar covers the tile's right edge in the panels


def tool(tid, name, g, c1, c2, hot):
    bx, by, bs = TILE_CX - 21, 11, 42
    card = ("#2a5da6", "#1d4787") if hot else ("#1f477f", "#17386a")
    defs = (lin("c", [(0, card[0]), (1, card[1])])
            + lin("g", [(0, c1), (1, c2)], bx, by, bx + bs, by + bs, user=True)
            + lin("s", [(0, "#ffffff", 0.34 if hot else 0.26), (1, "#ffffff", 0)], 0, by, 0, by + 22, user=True))
    edge = (f'<rect x="1.5" y="1.5" width="141" height="85" rx="12" fill="none" stroke="{ACCENT}" stroke-width="1.5"/>'
            f'<rect x="3" y="3" width="138" height="82" rx="10.5" fill="none" stroke="{ACCENT}" stroke-opacity=".25"/>'
            if hot else
            '<rect x="1.5" y="1.5" width="141" height="85" rx="12" fill="none" stroke="#ffffff" stroke-opacity=".16"/>')
    body = ('<rect x="2" y="3" width="142" height="87" rx="12.5" fill="#03112a" fill-opacity=".32"/>'
            '<rect x="1" y="1" width="142" height="86" rx="12.5" fill="url(#c)"/>'
            '<path d="M14 2.2H130" stroke="#ffffff" stroke-opacity=".2"/>' + edge
            + f'<rect x="{bx + .5:g}" y="{by + 2:g}" width="{bs - 1}" height="{bs - 1}" rx="11" fill="#020b1f" fill-opacity=".35"/>'
            f'<rect x="{bx}" y="{by}" width="{bs}" height="{bs}" rx="11" fill="url(#g)"/>'
            f'<path d="M{bx + 11} {by}h{bs - 22}a11 11 0 0 1 11 11v6c-8 4-30 4-42 0v-6a11 11 0 0 1 11-11z" fill="url(#s)"/>'
            + glyph(g, bx + 9, by + 9, 24, 2, cut="url(#g)")
            + text(TILE_CX, 75, 13, name, "#ffffff" if hot else INK, bold=hot))
    return svg(145, 91, body, defs)


# ---------------------------------------------------------------- program mark

def num(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def mark(cx, cy, k, ring_ink="#ffffff"):
    """The Orvo mark: an O whose ring opens where a small moon rides on it; k scales the 64 px design."""
    r, moon = 13.5 * k, 5.6 * k
    a1, a2 = math.radians(-45 + 42), math.radians(-45 - 42 + 360)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    x2, y2 = cx + r * math.cos(a2), cy + r * math.sin(a2)
    mx, my = cx + r * math.cos(math.radians(-45)), cy + r * math.sin(math.radians(-45))
    return (f'<path d="M{num(x1)} {num(y1)}A{num(r)} {num(r)} 0 1 1 {num(x2)} {num(y2)}" fill="none"'
            f' stroke="{ring_ink}" stroke-width="{num(7 * k)}" stroke-linecap="round"/>'
            f'<circle cx="{num(mx)}" cy="{num(my)}" r="{num(moon)}" fill="#fcc53a"/>'
            f'<circle cx="{num(mx - moon * .25)}" cy="{num(my - moon * .25)}" r="{num(moon * .45)}" fill="#fff3c4" fill-opacity=".6"/>')


def mark_defs(x, y, size):
    return (lin("m", [(0, "#2f6ff0"), (0.55, "#1b62c8"), (1, "#0c9a93")], x, y, x + size, y + size, user=True)
            + lin("h", [(0, "#ffffff", 0.3), (1, "#ffffff", 0)], 0, y, 0, y + size * 0.55, user=True))


def app_icon():
    body = ('<rect x="4" y="6" width="56" height="56" rx="14" fill="#041633" fill-opacity=".3"/>'
            '<rect x="4" y="4" width="56" height="56" rx="14" fill="url(#m)"/>'
            '<path d="M18 4h28a14 14 0 0 1 14 14v6c-14 5-42 5-56 0v-6A14 14 0 0 1 18 4z" fill="url(#h)"/>'
            '<rect x="4.5" y="4.5" width="55" height="55" rx="13.5" fill="none" stroke="#ffffff" stroke-opacity=".25"/>'
            + mark(32, 32, 1))
    return svg(64, 64, body, mark_defs(4, 4, 56))


def mini_face():
    ring = "#e6f3ff"  # not pure white: white pixels are cut out of the window
    body = ('<rect width="45" height="45" fill="#ffffff"/>'
            '<circle cx="22.5" cy="22.5" r="21.5" fill="#0f3f86"/>'
            '<circle cx="22.5" cy="22.5" r="20.3" fill="url(#m)"/>'
            '<path d="M6 17a17 17 0 0 1 33 0c-9 4-24 4-33 0z" fill="url(#h)"/>'
            + mark(22.5, 22.5, 0.74, ring))
    return svg(45, 45, body, mark_defs(2, 2, 41))


# ---------------------------------------------------------------- about picture

def about():
    defs = (lin("a", [(0, "#102a63"), (0.5, "#1b4f95"), (1, "#0f7f8a")], 0, 0, 0.6, 1)
            + lin("g", [(0, "#ffffff", 0.16), (1, "#ffffff", 0)], 0, 0, 0, 1)
            + mark_defs(236, 120, 128))
    arcs = "".join(f'<circle cx="300" cy="184" r="{r}" fill="none" stroke="#ffffff" stroke-opacity="{o:g}"/>'
                   for r, o in [(96, .16), (132, .1), (172, .06), (216, .04)])
    tiles = ""
    for i, (tid, name, g, c1, c2) in enumerate(TOOLS):
        x, y = 66 + (i % 6) * 80, 418 + (i // 6) * 62
        tiles += (f'<rect x="{x + 9}" y="{y}" width="32" height="32" rx="9" fill="{c2}"/>'
                  f'<rect x="{x + 9}" y="{y}" width="32" height="15" rx="9" fill="{c1}" fill-opacity=".55"/>'
                  + glyph(g, x + 13, y + 4, 24, 2, cut=c2)
                  + text(x + 25, y + 48, 11, name, INK, opacity=.85))
    body = ('<rect width="600" height="600" fill="url(#a)"/>' + arcs
            + '<ellipse cx="520" cy="560" rx="260" ry="120" fill="#2fd8c2" fill-opacity=".08"/>'
            '<ellipse cx="60" cy="40" rx="220" ry="110" fill="#ffffff" fill-opacity=".05"/>'
            '<rect x="238" y="126" width="128" height="128" rx="32" fill="#041633" fill-opacity=".35"/>'
            '<rect x="236" y="120" width="128" height="128" rx="32" fill="url(#m)"/>'
            '<path d="M268 120h64a32 32 0 0 1 32 32v14c-32 11-96 11-128 0v-14a32 32 0 0 1 32-32z" fill="url(#h)"/>'
            '<rect x="237" y="121" width="126" height="126" rx="31" fill="none" stroke="#ffffff" stroke-opacity=".3" stroke-width="2"/>'
            + mark(300, 184, 2.2857)
            + text(300, 318, 38, "Orvo超级工具箱", "#ffffff", bold=True)
            + f'<rect x="262" y="336" width="76" height="24" rx="12" fill="{ACCENT}" fill-opacity=".22" stroke="{ACCENT}" stroke-opacity=".8"/>'
            + text(300, 353, 14, "版本 1.0", "#ffffff")
            + text(300, 392, 17, "随手可及的工具，一条侧边栏全部收纳", INK, opacity=.9)
            + '<path d="M60 404.5h480" stroke="#ffffff" stroke-opacity=".0"/>'
            + tiles
            + '<path d="M40 556.5h520" stroke="#ffffff" stroke-opacity=".14"/>'
            + text(300, 580, 12, "快速启动 · 网络工具 · 电脑工具 · 常用工具", INK, opacity=.6))
    return svg(600, 600, body, defs)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("sidebar_bg.svg", sidebar_bg())
    write("sidebar_bottom.svg", sidebar_bottom())
    write("title.svg", title())
    for key in BANNERS:
        write(f"banner_{key}.svg", banner(key))
    for n in range(1, 6):
        for state in ("normal", "hot", "disabled"):
            write(f"hotspot_{n}_{state}.svg", hotspot(n, state))
    for hot, suffix in ((False, "normal"), (True, "hot")):
        write(f"minimize_{suffix}.svg", minimize(hot))
        write(f"close_{suffix}.svg", close(hot))
        write(f"about_close_{suffix}.svg", about_close(hot))
        write(f"scroll_thumb_{suffix}.svg", scroll_thumb(hot))
        for t in TOOLS:
            write(f"tool_{t[0]}_{suffix}.svg", tool(*t, hot))
    write("scroll_track.svg", scroll_track())
    write("app_icon.svg", app_icon())
    write("mini_face.svg", mini_face())
    write("about.svg", about())


if __name__ == "__main__":
    main()
