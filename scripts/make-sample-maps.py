#!/usr/bin/env python3
"""Writes the sample component maps of examples/maps/ in the map text format.

The maps are smooth analytic characteristics of our own, sized for the sample
single-spool turbojet (compressor design pressure ratio about 13.5 at an
efficiency of about 0.83, turbine efficiency about 0.86) and the sample
two-spool turbofan (fan, booster, high-pressure compressor, high- and
low-pressure turbines) and the turboprop (compressor, gas-generator and power
turbines, propeller); design points at relative corrected speed 1.0 and map
beta 0.5 (the propeller's at pitch 35 degrees and map beta 0.3). Run from the
repository root.
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "maps")


def block(numbers):
    """Numbers of one block, five a line, each "%12.5f"."""
    lines = []
    for i in range(0, len(numbers), 5):
        lines.append("".join("%12.5f" % v for v in numbers[i:i + 5]))
    return lines


def cross_table(keyword, xs, ys, f):
    lines = [keyword]
    lines += block([len(ys) + 1 + (len(xs) + 1) / 1000.0] + list(xs))
    for y in ys:
        lines += block([y] + [f(x, y) for x in xs])
    lines.append("")
    return lines


def extra_line(keyword, args, vals):
    lines = [keyword]
    lines += block([2 + (len(args) + 1) / 1000.0] + list(args))
    lines += block([1.0] + list(vals))
    return lines


def real23(v):
    """The default real format: sign or blank, 15 digits, a four-digit exponent."""
    m, e = ("%.14E" % v).split("E")
    return "%s%sE%s%04d" % ("" if v < 0 else " ", m, e[0], abs(int(e)))


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


BETAS = [i / 10.0 for i in range(11)]  # 0 = choke side, 1 = surge side


# ---- compressor -----------------------------------------------------------------------
def c_prs(n, a=15.5):  # pressure ratio at the surge side of speed line n
    return 1 + a * n ** 2.2


def c_pr(b, n, a=15.5):
    prs = c_prs(n, a)
    prc = 1 + (prs - 1) * 0.61
    return prc + (prs - prc) * b


def c_wc(b, n, wc=20.5):
    k = 0.06 + 0.14 * (1.1 - n) / 0.6  # flatter speed lines at low speed
    return wc * n ** 1.4 * (1 - k * b * b)


def c_eta(b, n, top=0.838):
    peak = top - 0.4 * (n - 0.9) ** 2
    bopt = 0.6
    c = 0.25 if b < bopt else 0.12  # efficiency falls faster towards choke
    return peak - c * (b - bopt) ** 2


def compressor(name="turbojet_compressor.map", title="single-spool turbojet, design PR 13.5",
               a=15.5, wc=20.5, top=0.838):
    """A compressor map: a sets the pressure ratios (design PR about
    1 + 0.805 a), wc the corrected flows, top the peak efficiency."""
    speeds = [0.5, 0.6, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1]
    lines = ["99 ZOL sample compressor map (%s)" % title,
             "Relative corrected speed lines 0.5 .. 1.1, map beta 0 (choke) .. 1 (surge)",
             "Reynolds: RNI=0.05 f=0.97 RNI=0.5 f=1.0",
             ""]
    lines += cross_table("Mass Flow", BETAS, speeds, lambda b, n: c_wc(b, n, wc))
    lines += cross_table("Efficiency", BETAS, speeds, lambda b, n: c_eta(b, n, top))
    lines += cross_table("Pressure Ratio", BETAS, speeds, lambda b, n: c_pr(b, n, a))
    bs = 0.95
    lines += extra_line("Surge Line", [c_wc(bs, n, wc) for n in speeds],
                        [c_pr(bs, n, a) for n in speeds])
    write(name, lines)


# ---- turbine ----------------------------------------------------------------------------
def t_prmin(n):
    return 1.3 + 0.2 * n


def t_prmax(n):
    return 5.5 + 1.5 * n


def t_pr(b, n):
    return t_prmin(n) + (t_prmax(n) - t_prmin(n)) * b


def t_wc(b, n):
    pr = t_pr(b, n)
    return 4.2 * (1.03 - 0.03 * n) * (1 - math.exp(-2.2 * (pr - 1)))


def t_eta(b, n):
    pr = t_pr(b, n)
    propt = 1 + 3.4 * n ** 1.5
    return 0.862 - 0.2 * (n - 1.0) ** 2 - 0.12 * math.log(pr / propt) ** 2


def turbine(name="turbojet_turbine.map", title="single-spool turbojet"):
    speeds = [0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1]
    lines = ["99 ZOL sample turbine map (%s)" % title,
             "Reynolds: RNI=0.05 f=0.98 RNI=0.5 f=1.0",
             ""]
    lines += extra_line("Min Pressure", speeds, [t_prmin(n) for n in speeds]) + [""]
    lines += extra_line("Max Pressure", speeds, [t_prmax(n) for n in speeds]) + [""]
    lines += cross_table("Mass Flow", BETAS, speeds, t_wc)
    lines += cross_table("Efficiency", BETAS, speeds, t_eta)
    write(name, lines)


# ---- propeller ---------------------------------------------------------------------------
# Along a pitch line map beta runs from light loading (beta 0, high advance
# ratio) to the static end (beta 1, J 0): J falls with beta on every line,
# as the inverse lookup of map beta from J needs. The power coefficient
# rises with the loading and the pitch; the efficiency peaks near beta 0.3
# and falls to 0 at the static end.
PITCHES = [15.0, 25.0, 35.0, 45.0, 55.0]  # degrees


def p_j(b, p):
    return 2.6 * math.tan(math.radians(p)) * (1 - b)


def p_cpw(b, p):
    return (0.05 + 0.01 * (p - 15)) * (0.2 + b)


def p_eta(b, p):
    top = 0.87 - 0.0001 * (p - 35) ** 2
    x = (b - 0.3) / (0.7 if b >= 0.3 else 0.35)
    return top * (1 - x * x)


def p_ct_over_cpw_static(p):  # static thrust over power coefficient
    return 2.4 - 0.02 * (p - 15)


def propeller(name="turboprop_propeller.map"):
    lines = ["99 ZOL sample propeller map (turboprop, linear interpolation)",
             "Reynolds: RNI=0.1 f=1.0 RNI=1.0 f=1.0",
             ""]
    lines += cross_table("Advance Ratio", BETAS, PITCHES, p_j)
    lines += cross_table("Efficiency", BETAS, PITCHES, p_eta)
    lines += cross_table("Power Coefficient", BETAS, PITCHES, p_cpw)
    # One point per pitch line: the static power coefficient (ascending with
    # the pitch) and the static thrust-to-power coefficient ratio there.
    lines += extra_line("Static Performance", [p_cpw(1.0, p) for p in PITCHES],
                        [p_ct_over_cpw_static(p) for p in PITCHES])
    write(name, lines)


# ---- 1-D table: combustor pressure loss -----------------------------------------------
def pressure_loss():
    lines = ["99 ZOL sample combustor pressure loss map",
             "Reynolds: RNI=0.1 f=1.0 RNI=1.0 f=1.0",
             "Relative pressure loss versus relative corrected flow",
             "Wc - dPrel"]
    for i in range(15):
        x = 0.1 * i
        y = x ** 1.9
        lines.append(real23(x) + " " + real23(y))
    write("turbojet_combustor_dp.map", lines)


compressor()
turbine()
pressure_loss()
# The two-spool turbofan.
compressor("turbofan_fan.map", "two-spool turbofan fan, design PR 1.5", a=0.62, wc=330.0,
           top=0.908)
compressor("turbofan_booster.map", "two-spool turbofan booster, design PR 1.8", a=0.99,
           wc=36.0, top=0.888)
compressor("turbofan_hpc.map", "two-spool turbofan high-pressure compressor, design PR 14",
           a=16.15, wc=20.0, top=0.868)
turbine("turbofan_hpt.map", "two-spool turbofan high-pressure turbine")
turbine("turbofan_lpt.map", "two-spool turbofan low-pressure turbine")
# The turboprop.
compressor("turboprop_compressor.map", "turboprop gas-generator compressor, design PR 10",
           a=11.2, wc=8.0, top=0.828)
turbine("turboprop_gg_turbine.map", "turboprop gas-generator turbine")
turbine("turboprop_power_turbine.map", "turboprop free power turbine")
propeller()
