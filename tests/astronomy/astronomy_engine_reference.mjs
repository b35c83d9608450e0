// Reproduces the reference values that MoonPhaseTest, MoonPositionTest, MoonRecordTest,
// MoonDayWindowTest and EdgeDaysTest here, and CalendarTest, LunarPageTest and ShadowLengthTest in
// tests/events, take from astronomy-engine 2.1.19 from npm (an independent ephemeris, checked by its
// authors against JPL Horizons). Times are printed in GMT; the tests hold them to a minute or two.
//   npm install --prefix /tmp/ae astronomy-engine@2.1.19
//   node tests/astronomy/astronomy_engine_reference.mjs /tmp/ae/node_modules/astronomy-engine
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const A = require(process.argv[2]);
const at = (y, mo, d, h = 0, mi = 0) => A.MakeTime(new Date(Date.UTC(y, mo - 1, d, h, mi)));
const gmt = (t) => (t ? t.date.toISOString().slice(0, 16) : 'none');

console.log('# Principal phases after 2024-03-05 (MoonPhases.PrincipalPhasesAroundTheMarch2024Equinox)');
let q = A.SearchMoonQuarter(at(2024, 3, 5));
for (let i = 0; i < 6; i++, q = A.NextMoonQuarter(q))
  console.log(['new moon', 'first quarter', 'full moon', 'last quarter'][q.quarter], gmt(q.time));

console.log('# Illuminated fraction and age (MoonPhases.StateOfTheMoonAtKnownInstants)');
for (const t of [at(2024, 3, 20, 12), at(2024, 3, 25, 7), at(2024, 3, 10, 9)]) {
  const age = t.ut - A.SearchMoonPhase(0, t.AddDays(-30), 30).ut;
  console.log(gmt(t), 'fraction', A.Illumination(A.Body.Moon, t).phase_fraction.toFixed(4), 'age', age.toFixed(2));
}

// Times only: the tests' distances are the Meeus series (meeus_moon_reference.py).
console.log('# Apsides after 2024-03-20 12:00 (MoonPhases, MoonApsides)');
let apsis = A.SearchLunarApsis(at(2024, 3, 20, 12));
for (let i = 0; i < 2; i++, apsis = A.NextLunarApsis(apsis))
  console.log(apsis.kind === 0 ? 'perigee' : 'apogee', gmt(apsis.time), apsis.dist_km.toFixed(0), 'km');

// Rise, transit and set within the local day that starts at `dayStart`.
function day(observer, dayStart) {
  const rise = A.SearchRiseSet(A.Body.Moon, observer, +1, dayStart, 1);
  const set = A.SearchRiseSet(A.Body.Moon, observer, -1, dayStart, 1);
  const transit = A.SearchHourAngle(A.Body.Moon, observer, 0, dayStart, +1).time;
  return { rise, set, transit: transit.ut < dayStart.ut + 1 ? transit : null };
}
const show = (what, d) => console.log(what, 'rise', gmt(d.rise), 'transit', gmt(d.transit), 'set', gmt(d.set));

console.log('# Greenwich, GMT days (MoonPosition.RiseTransitAndSetAtGreenwich, LunarDayRecord)');
const greenwich = new A.Observer(51.4779, 0, 0);
const march20 = day(greenwich, at(2024, 3, 20));
show('2024-03-20', march20);
console.log('fraction at the transit', A.Illumination(A.Body.Moon, march20.transit).phase_fraction.toFixed(2));
show('2024-03-25', day(greenwich, at(2024, 3, 25)));

console.log('# Tromso, local days in Europe/Oslo (MoonNearThePoles.TromsoDaysWithTheMoonUpForAFewHours)');
const tromso = new A.Observer(69.65, 18.96, 0);
show('2026-12-13 (CET)', day(tromso, at(2026, 12, 12, 23)));
show('2026-10-19 (CEST)', day(tromso, at(2026, 10, 18, 22)));

console.log('# New York, 2027-11-07, 25 hours from 04:00 GMT (MoonOnClockChangeDays)');
show('2027-11-07', day(new A.Observer(40.7128, -74.006, 0), at(2027, 11, 7, 4)));

console.log('# Anadyr, 2025-01-14 from 12:00 GMT the day before (MoonFarEast)');
const anadyrStart = at(2025, 1, 13, 12);
const anadyr = day(new A.Observer(64.73, 177.51, 0), anadyrStart);
show('2025-01-14', anadyr);
const middle = anadyr.rise && anadyr.set ? A.MakeTime((anadyr.rise.ut + anadyr.set.ut) / 2) : anadyrStart.AddDays(0.5);
console.log('age at', gmt(middle), (middle.ut - A.SearchMoonPhase(0, middle.AddDays(-30), 30).ut).toFixed(2), 'days');

console.log('# New York, moon transits in March 2028, EST (tests/events CalendarTest and LunarPageTest)');
const newYork = new A.Observer(40.7128, -74.006, 0);
for (let t = at(2028, 3, 9, 5), i = 0; i < 3; i++) {
  const transit = A.SearchHourAngle(A.Body.Moon, newYork, 0, t, +1).time;
  console.log('transit', gmt(transit), 'GMT');
  t = transit.AddDays(0.1);
}

console.log('# The sun at Tromso, 2024-05-12 20:28 GMT (tests/events ShadowLengthTest)');
const lowSunAt = at(2024, 5, 12, 20, 28);
const tromsoShadow = new A.Observer(69.6492, 18.9553, 0);
const tromsoSun = A.Equator(A.Body.Sun, lowSunAt, tromsoShadow, true, true);
for (const refraction of ['', 'normal']) {
  const h = A.Horizon(lowSunAt, tromsoShadow, tromsoSun.ra, tromsoSun.dec, refraction);
  console.log(refraction ? 'apparent' : 'geometric', 'altitude', h.altitude.toFixed(2));
}

console.log('# EdgeDaysTest: events at the edges of a local day (times in GMT)');
const where = (lat, lon) => new A.Observer(lat, lon, 0);
const transitAfter = (observer, t) => A.SearchHourAngle(A.Body.Moon, observer, 0, t, +1).time;
for (const day of [11, 12]) console.log('New York transit', gmt(transitAfter(newYork, at(2028, 3, day, 5))));
console.log('Pago Pago transit', gmt(transitAfter(where(-14.2756, -170.702), at(2027, 7, 18, 11))));
console.log('Baker Island transit', gmt(transitAfter(where(0.1936, -176.4769), at(2030, 3, 20, 12))));
const seconds = (t) => t.date.toISOString().slice(0, 19);
const moonrise = (observer, t) => seconds(A.SearchRiseSet(A.Body.Moon, observer, +1, t, 1));
console.log('Singapore moonrise', moonrise(where(1.3521, 103.8198), at(2024, 3, 31, 12)));
console.log('Utqiagvik moonrise', moonrise(where(71.2906, -156.7886), at(2030, 5, 16, 0)));
console.log('Gaza moonset', gmt(A.SearchRiseSet(A.Body.Moon, where(31.5017, 34.4668), -1, at(2020, 10, 23, 12), 1)));
// The sun's centre crossing `altitude` downward (the sunset: its upper limb on the refracted horizon).
const longyearbyen = where(78.2232, 15.6267);
const sunDown = (observer, altitude, t) => A.SearchAltitude(A.Body.Sun, observer, -1, t, 1, altitude);
console.log('Longyearbyen 2027-08-25: below +6', gmt(sunDown(longyearbyen, 6, at(2027, 8, 25, 12))),
  'sunset', gmt(A.SearchRiseSet(A.Body.Sun, longyearbyen, -1, at(2027, 8, 25, 12), 1)));
console.log('Tromso 2027-05-18: below +6', gmt(sunDown(where(69.6492, 18.9553), 6, at(2027, 5, 18, 12))));
console.log('Longyearbyen 2029-03-29: below -4', gmt(sunDown(longyearbyen, -4, at(2029, 3, 29, 12))),
  'below -8', gmt(sunDown(longyearbyen, -8, at(2029, 3, 29, 12))));
let sunEvent = at(2027, 8, 25, 22);
for (let i = 0; i < 3; i++) {
  const set = A.SearchRiseSet(A.Body.Sun, longyearbyen, -1, sunEvent, 2);
  const rise = A.SearchRiseSet(A.Body.Sun, longyearbyen, +1, sunEvent, 2);
  const next = set.ut < rise.ut ? ['sunset', set] : ['sunrise', rise];
  console.log('Longyearbyen', next[0], gmt(next[1]));
  sunEvent = next[1].AddDays(0.001);
}
