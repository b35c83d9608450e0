# Reproduces, apart from the engine, the moon's reference values in MoonPositionTest, MoonPhaseTest and
# MoonRecordTest that come from published series rather than from an ephemeris:
# - the geocentric position at J2000 from the low-precision orbital elements and perturbations of
#   P. Schlyter, "How to compute planetary positions" (the method the engine's position follows);
# - the distance of Meeus, Astronomical Algorithms (2nd ed.), chapter 47, and the apsis instants of
#   chapter 50, evaluated from the book's tables as CSV (Table 47.A/B, 50.A and their arguments).
# Instants of the series are dynamical time; universal time takes ΔT from the Espenak-Meeus
# polynomial for 2005-2050. astronomy_engine_reference.mjs beside this file puts the same apsides
# within three minutes from an independent ephemeris.
#   python3 tests/astronomy/meeus_moon_reference.py <folder of the book's tables as CSV>
# (the folder scripts/gen-lunar-tables.py reads: 47A.csv, 47-args.csv, 50A-perigee.csv, ...).
import csv
import datetime
import math
import os
import sys

TABLES = sys.argv[1]


def table(name):
    with open(os.path.join(TABLES, name)) as f:
        next(f)  # the comment line naming the table
        return list(csv.DictReader(f))


def sin(x):
    return math.sin(math.radians(x))


def cos(x):
    return math.cos(math.radians(x))


def schlyter_moon(jd):
    d = jd - 2451543.5
    N, i, w = 125.1228 - 0.0529538083 * d, 5.1454, 318.0634 + 0.1643573223 * d
    a, e, M = 60.2666, 0.0549, (115.3654 + 13.0649929509 * d) % 360
    E = M
    for _ in range(50):
        E -= (E - math.degrees(e * sin(E)) - M) / (1 - e * cos(E))
    xv, yv = a * (cos(E) - e), a * math.sqrt(1 - e * e) * sin(E)
    v, r = math.degrees(math.atan2(yv, xv)), math.hypot(xv, yv)
    xh = r * (cos(N) * cos(v + w) - sin(N) * sin(v + w) * cos(i))
    yh = r * (sin(N) * cos(v + w) + cos(N) * sin(v + w) * cos(i))
    zh = r * sin(v + w) * sin(i)
    lon, lat = math.degrees(math.atan2(yh, xh)), math.degrees(math.atan2(zh, math.hypot(xh, yh)))
    Ms, ws = 356.0470 + 0.9856002585 * d, 282.9404 + 4.70935e-5 * d
    Lm = N + w + M
    D, F = Lm - (Ms + ws), Lm - N
    lon += (-1.274 * sin(M - 2 * D) + 0.658 * sin(2 * D) - 0.186 * sin(Ms) - 0.059 * sin(2 * M - 2 * D)
            - 0.057 * sin(M - 2 * D + Ms) + 0.053 * sin(M + 2 * D) + 0.046 * sin(2 * D - Ms) + 0.041 * sin(M - Ms)
            - 0.035 * sin(D) - 0.031 * sin(M + Ms) - 0.015 * sin(2 * F - 2 * D) + 0.011 * sin(M - 4 * D))
    lat += (-0.173 * sin(F - 2 * D) - 0.055 * sin(M - F - 2 * D) - 0.046 * sin(M + F - 2 * D)
            + 0.033 * sin(F + 2 * D) + 0.017 * sin(2 * M + F))
    return lon, lat, r - 0.58 * cos(M - 2 * D) - 0.46 * cos(2 * D)


ARGS47 = {r['name']: [float(r[k]) for k in ('c0', 'c1', 'c2', 'c3', 'c4')] for r in table('47-args.csv')}
T47A, T47ADD = table('47A.csv'), table('47-additive.csv')


def meeus_distance(jde):
    T = (jde - 2451545) / 36525
    v = {k: sum(c * T**n for n, c in enumerate(cs)) for k, cs in ARGS47.items()}
    sigma_r = 0.0
    for row in T47A:
        m = int(row['M'])
        arg = int(row['D']) * v['D'] + m * v['M'] + int(row['Mp']) * v['Mp'] + int(row['F']) * v['F']
        sigma_r += float(row['sigma_r']) * v['E']**abs(m) * cos(arg)
    return 385000.56 + sigma_r / 1000


ARGS50 = {r['name']: r for r in table('50-args.csv')}


def meeus_apsis(k):
    T = k / 1325.55

    def arg(name):
        r = ARGS50[name]
        return sum(float(r[c]) * x for c, x in (('c0', 1), ('k_c', k), ('T2', T**2), ('T3', T**3), ('T4', T**4)))

    D, M, F = arg('D'), arg('M'), arg('F')
    terms = table('50A-perigee.csv' if k == int(k) else '50A-apogee.csv')
    return arg('JDE') + sum((float(r['coef_days']) + float(r['coef_T_days']) * T) *
                            sin(int(r['D']) * D + int(r['M']) * M + int(r['F']) * F) for r in terms)


def delta_t(year):
    t = year - 2000
    return 62.92 + 0.32217 * t + 0.005589 * t * t


def gmt(jd):
    at = datetime.datetime.fromtimestamp((jd - 2440587.5) * 86400, datetime.timezone.utc)
    return at.strftime('%Y-%m-%d %H:%M:%S')


lon, lat, parallax_distance = schlyter_moon(2451545.0)
print(f'J2000 (Schlyter): longitude {lon:.3f} latitude {lat:.3f} parallax distance {parallax_distance:.3f} Earth radii')
print(f'1992-04-12 0h TD (Meeus 47.a): distance {meeus_distance(2448724.5):.1f} km')
print(f'apogee k = -148.5 (Meeus 50.a): JDE {meeus_apsis(-148.5):.4f}')
for k in (321.5, 322):
    jde = meeus_apsis(k)
    ut = jde - delta_t(2024.25) / 86400
    print(f"{'apogee' if k != int(k) else 'perigee'} k = {k}: {gmt(ut)} GMT, distance {meeus_distance(jde):.0f} km")
