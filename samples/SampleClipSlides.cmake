# cmake -DIN=manifest.json -DOUT=copy.json -P SampleClipSlides.cmake
# Writes the sample's manifest with two more slides: a clip that waits for
# Next, centred in its frame, and one that plays by itself in the frame's
# bottom-right corner.
file(READ ${IN} manifest)
string(JSON count LENGTH "${manifest}" slides)
string(JSON manifest SET "${manifest}" slides ${count} [=[
{"items": [
  {"type": "text", "frame": "HEAD", "flags": 0, "text": "Film czeka na przycisk Dalej"},
  {"type": "text", "frame": "TEXT", "flags": 0, "text": "Projektor miga; Dalej uruchamia film, a po jego końcu przechodzi dalej."},
  {"type": "clip", "file": "clip-wait.avi", "flags": 0}
]}
]=])
math(EXPR count "${count} + 1")
string(JSON manifest SET "${manifest}" slides ${count} [=[
{"items": [
  {"type": "text", "frame": "HEAD", "flags": 0, "text": "Film rusza sam"},
  {"type": "text", "frame": "TEXT", "flags": 0, "text": "Ten film startuje od razu, w prawym dolnym rogu ramki."},
  {"type": "clip", "file": "clip-auto.avi", "flags": ["auto_play", "align_right", "align_bottom"]}
]}
]=])
file(WRITE ${OUT} "${manifest}\n")
