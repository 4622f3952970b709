"""With --ranges, Chromium plays a sound file we serve and seeks to its middle: the media
element's currentTime moves there and on, and its Range requests are answered with 206.
The media is a PCM wave file made here (Debian's Chromium plays it without any codec package)."""

import math
import os
import struct
import tempfile
import time
import wave

from browser import Browser
from harness import run, start

SECONDS = 120
RATE = 22050


def write_tone(path):
    """A minute or two of a quiet tone, long enough that a seek asks for a later part."""
    period = [int(3000 * math.sin(2 * math.pi * 440 * i / RATE)) for i in range(RATE // 10)]
    block = struct.pack("<%dh" % len(period), *period)
    with wave.open(path, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(RATE)
        sound.writeframes(block * (SECONDS * 10))


PAGE = """<!DOCTYPE html><html><body>
<audio id="media" src="tone.wav" preload="metadata" muted></audio>
</body></html>"""

SEEK = """
const media = document.getElementById('media');
const done = arguments[arguments.length - 1];
function go() {
  media.muted = true;
  media.addEventListener('seeked', () => {
    const seekedTo = media.currentTime;
    media.play().then(() => setTimeout(() => done([media.duration, seekedTo, media.currentTime]),
                                       1500))
               .catch(e => done([media.duration, seekedTo, -1, String(e)]));
  }, {once: true});
  media.currentTime = media.duration / 2;
}
if (media.readyState >= 1) go(); else media.addEventListener('loadedmetadata', go, {once: true});
media.addEventListener('error', () => done(['error', media.error && media.error.code]));
"""


def main(binary, results):
    with tempfile.TemporaryDirectory() as served:
        write_tone(os.path.join(served, "tone.wav"))
        with open(os.path.join(served, "index.html"), "w") as page:
            page.write(PAGE)
        with start(binary, served, "--ranges") as server:
            with Browser(extra_args=["--autoplay-policy=no-user-gesture-required"]) as browser:
                browser.get(server.base + "/")
                answer = browser.execute_async(SEEK)
                time.sleep(0.5)
        results.check("the page ran the seek", isinstance(answer, list), answer)
        if isinstance(answer, list) and len(answer) >= 3 and answer[0] != "error":
            duration, seeked, later = answer[0], answer[1], answer[2]
            results.check("the duration is known", abs(duration - SECONDS) < 1, duration)
            results.check("currentTime moved to the middle", abs(seeked - SECONDS / 2) < 1, seeked)
            results.check("playing went on from there", later > seeked, answer)
        partial = [line for line in server.lines if "206 Partial Content" in line]
        results.check("the media's Range requests got 206", len(partial) >= 1, server.lines)


if __name__ == "__main__":
    run(main)
