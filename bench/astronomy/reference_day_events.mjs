// The reference for bench/astronomy/day_events_bench.cpp, run by scripts/bench-engine.sh in the same
// run: the same days (a year from 2027-01-01 at four places, each in its fixed zone) computed with
// astronomy-engine under node, so that the engine's figures are ratios to a reference measured on
// the same machine under the same load, not figures carried from another machine.
//   node reference_day_events.mjs <path/to/astronomy-engine> [seconds per figure]
// Prints one JSON object: { "<benchmark name>": seconds of CPU per day, ... }.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const A = require(process.argv[2]);
const secondsPerFigure = Number(process.argv[3] || 1);

const places = [
  { lat: 40.7128, lon: -74.006, offsetHours: -5 }, // New York
  { lat: 59.9139, lon: 10.7522, offsetHours: 1 }, // Oslo
  { lat: 69.6492, lon: 18.9553, offsetHours: 1 }, // Tromso
  { lat: -21.1394, lon: -175.2018, offsetHours: 13 }, // Nuku'alofa
].map((p) => ({ ...p, observer: new A.Observer(p.lat, p.lon, 0) }));
const days = 365;
const start = Date.UTC(2027, 0, 1, 12) / 1000;

// The start of the place's local day holding `seconds` (since 1970), as an astronomy-engine time.
function localDayStart(seconds, offsetHours) {
  const offset = offsetHours * 3600;
  return A.MakeTime(new Date((Math.floor((seconds + offset) / 86400) * 86400 - offset) * 1000));
}

// Rise, transit and set of `body` within the local day.
function riseTransitSet(body, observer, dayStart) {
  return {
    rise: A.SearchRiseSet(body, observer, +1, dayStart, 1),
    transit: A.SearchHourAngle(body, observer, 0, dayStart, +1),
    set: A.SearchRiseSet(body, observer, -1, dayStart, 1),
  };
}

// The lunar day record: rise, transit and set, then the moon's state at the transit (or midday)
// and its next apsides and quarters.
function lunarRecord(observer, dayStart) {
  const times = riseTransitSet(A.Body.Moon, observer, dayStart);
  const reference = times.transit ? times.transit.time : dayStart.AddDays(0.5);
  const illumination = A.Illumination(A.Body.Moon, reference);
  const age = A.MoonPhase(reference);
  const distance = A.GeoMoon(reference).Length();
  let apsis = A.SearchLunarApsis(reference);
  const apsides = [apsis, A.NextLunarApsis(apsis)];
  const quarters = [];
  for (let q = A.SearchMoonQuarter(reference); quarters.length < 4; q = A.NextMoonQuarter(q)) quarters.push(q);
  return { times, illumination, age, distance, apsides, quarters };
}

const workloads = {
  BM_DaySunRiseTransitSet: (place, dayStart) => riseTransitSet(A.Body.Sun, place.observer, dayStart),
  BM_DayMoonRiseTransitSet: (place, dayStart) => riseTransitSet(A.Body.Moon, place.observer, dayStart),
  BM_DayLunarRecord: (place, dayStart) => lunarRecord(place.observer, dayStart),
};

const cpuSeconds = () => {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1e6;
};

let sink = 0;
const result = {};
for (const [name, work] of Object.entries(workloads)) {
  const year = () => {
    for (const place of places)
      for (let d = 0; d < days; ++d) sink += work(place, localDayStart(start + d * 86400, place.offsetHours)) ? 1 : 0;
  };
  year(); // warms the just-in-time compiler
  const began = cpuSeconds();
  let years = 0;
  do {
    year();
    ++years;
  } while (cpuSeconds() - began < secondsPerFigure);
  result[name] = (cpuSeconds() - began) / (years * places.length * days);
}
if (sink < 0) console.error(sink);
console.log(JSON.stringify(result));
