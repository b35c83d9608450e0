# Reproduces the sun's reference times in SunRiseSetTest, SunRealZoneTest, SolarEphemerisTest and
# tests/services/SkyReadoutTest apart from the engine: the Astronomical Almanac's low-precision
# formulas for the Sun (section C, good to 0.01 degree between 1950 and 2050) with the sidereal time
# of Meeus (eq. 12.4), the same formulas EdgeDaysTest samples in C++, sampled every 20 s with the
# crossings interpolated. The tests' times agree with these to the minute.
#   python3 tests/astronomy/almanac_sun_reference.py
import math, datetime as dt
def alt(lat, lon, t):
    n = t/86400 + 2440587.5 - 2451545.0
    L = 280.460 + 0.9856474*n
    g = math.radians(357.528 + 0.9856003*n)
    lam = math.radians(L + 1.915*math.sin(g) + 0.020*math.sin(2*g))
    eps = math.radians(23.439 - 0.0000004*n)
    ra = math.atan2(math.cos(eps)*math.sin(lam), math.cos(lam))
    dec = math.asin(math.sin(eps)*math.sin(lam))
    gmst = 280.46061837 + 360.98564736629*n
    H = math.radians(gmst + lon) - ra
    phi = math.radians(lat)
    return math.degrees(math.asin(math.sin(phi)*math.sin(dec)+math.cos(phi)*math.cos(dec)*math.cos(H))), H
def ts(y,m,d,h=0,mi=0): return dt.datetime(y,m,d,h,mi,tzinfo=dt.timezone.utc).timestamp()
def fmt(t): return dt.datetime.fromtimestamp(t, dt.timezone.utc).strftime('%Y-%m-%d %H:%M:%S')
# Crossings of h0 (degrees; -0.83333 is sunrise and sunset) and the highest point in [start, end).
def events(lat, lon, start, end, h0=-0.83333):
    out=[]; prev=alt(lat,lon,start)[0]-h0; t=start; step=20
    best=(-99,None)
    while t<end:
        a=alt(lat,lon,t+step)[0]
        v=a-h0
        if (prev<0)!=(v<0):
            out.append(('rise' if v>0 else 'set', fmt(t+step*prev/(prev-v))))
        if a>best[0]: best=(a,t+step)
        prev=v; t+=step
    out.append(('noon', fmt(best[1]), round(best[0],2)))
    return out
print('Greenwich', events(51.4779,0.0,ts(2024,3,20),ts(2024,3,21)))
print('NY', events(40.7128,-74.006,ts(2024,6,21,4),ts(2024,6,22,4)))
print('Sydney', events(-33.8688,151.2093,ts(2023,12,31,13),ts(2024,1,1,13)))
print('Svalbard Dec', events(78.2232,15.6267,ts(2024,12,20,23),ts(2024,12,21,23)))
print('Svalbard Jun', events(78.2232,15.6267,ts(2024,6,20,22),ts(2024,6,21,22)))
print('London 31 Mar', events(51.5074,-0.1278,ts(2024,3,31),ts(2024,3,31,23)))
print('Greenwich midsummer', events(51.4779,0.0,ts(2024,6,20,23),ts(2024,6,21,23)))
print('London midsummer', events(51.5074,-0.1278,ts(2024,6,20,23),ts(2024,6,21,23)))
print('Tromso 14 Dec', events(69.65,18.96,ts(2024,12,13,23),ts(2024,12,14,23)))
print('Sydney GMT day', events(-33.8688,151.2093,ts(2024,1,1),ts(2024,1,2)))
for h0,name in [(-18,'astro'),(-12,'naut')]:
    print('Svalbard Dec',name, events(78.2232,15.6267,ts(2024,12,20,23),ts(2024,12,21,23),h0))
