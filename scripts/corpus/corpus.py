#!/usr/bin/env python3
"""The corpus run's worker (started by corpus.sh): draws every corpus file
with sldtool, compares it with its reference and writes OUT/index.html,
OUT/results.json and the summary table on stdout.

Each file ends in one class:
  right     drawn, and like one of its references (measure.py)
  wrong     drawn, and like none of them
  refused   sldtool refused it with exit status 1 (pack, info or render)
  failed    sldtool crashed, hung or exited otherwise
  no-ref    drawn, but there is no reference to compare with
"""

import argparse
import html
import json
import os
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as corpus_cases  # noqa: E402
import draw  # noqa: E402
import measure  # noqa: E402

CLASSES = ["right", "wrong", "refused", "failed", "no-ref"]
HEADINGS = {"right": "drawn right", "wrong": "drawn wrong", "refused": "refused", "failed": "failed",
            "no-ref": "no reference", "wrong-size": "wrong size"}
# The table's columns: the classes, and of the wrong ones those whose
# natural size already disagrees with the reference's.
COLUMNS = CLASSES[:2] + ["wrong-size"] + CLASSES[2:]


def judge(case, natural, work):
    """Compares ours.png with every reference; the closest one decides."""
    best = None
    tries = [(ref, False) for ref in case.refs]
    if case.kind == "bitmap":
        tries += [(ref, True) for ref in case.refs if measure.has_alpha(ref)]
    for i, (ref, opaque) in enumerate(tries):
        diff = os.path.join(work, f"diff{i}.png")
        verdict = measure.measure(os.path.join(work, "ours.png"), ref, case.kind, natural, diff, opaque,
                                  fitted_on_page(ref))
        verdict["ref"] = ref
        verdict["opaque_ref"] = opaque
        verdict["diff"] = diff
        key = (not verdict["right"], not verdict["size_ok"], verdict["share"])
        if best is None or key < best[0]:
            best = (key, verdict)
    return best[1]


def fitted_on_page(ref):
    """Whether LibreOffice shrank this metafile reference to fit its page."""
    frame = os.path.splitext(ref)[0] + ".frame.json"
    if not os.path.exists(frame):
        return False
    with open(frame) as f:
        return bool(json.load(f).get("fitted"))


def run_case(tool, case, out, refs_dir):
    work = os.path.join(out, "cases", case.slug)
    shutil.rmtree(work, ignore_errors=True)
    result = {"rel": case.rel, "group": case.group, "kind": case.kind, "work": os.path.relpath(work, out)}
    started = time.monotonic()
    try:
        natural = draw.draw(tool, case, work, refs_dir)
        result["natural"] = list(natural)
        if not case.refs:
            result["class"] = "no-ref"
        else:
            verdict = judge(case, natural, work)
            result.update(verdict)
            result["class"] = "right" if verdict["right"] else "wrong"
            # The page shows the reference that decided, as it was compared.
            flatten = ["-alpha", "off"] if verdict["opaque_ref"] else ["-background", "white", "-alpha", "remove"]
            subprocess.run([measure.CONVERT, verdict["ref"] + "[0]"] + flatten + [os.path.join(work, "ref.png")],
                           check=True)
            os.replace(verdict["diff"], os.path.join(work, "diff.png"))
            result["ref"] = os.path.relpath(verdict["ref"], os.path.dirname(out))
            del result["diff"]
    except draw.Refused as e:
        result["class"], result["message"] = "refused", str(e)
    except (draw.Failed, subprocess.CalledProcessError, ValueError, OSError) as e:
        result["class"], result["message"] = "failed", str(e)
    result["seconds"] = round(time.monotonic() - started, 2)
    return result


def summary(results):
    """[(group, {class: count}, tried)] in the groups' order of appearance."""
    groups = {}
    for r in results:
        counts = groups.setdefault(r["group"], {c: 0 for c in COLUMNS})
        counts[r["class"]] += 1
        if r["class"] == "wrong" and not r["size_ok"]:
            counts["wrong-size"] += 1
    return [(g, counts, sum(counts[c] for c in CLASSES)) for g, counts in groups.items()]


def summary_text(results):
    rows = summary(results)
    width = max([len(g) for g, _, _ in rows] + [len("all")])
    head = f"{'corpus':<{width}}  tried  " + "  ".join(f"{HEADINGS[c]:>12}" for c in COLUMNS)
    lines = [head, "-" * len(head)]
    total = {c: 0 for c in COLUMNS}
    for group, counts, tried in rows:
        lines.append(f"{group:<{width}}  {tried:>5}  " + "  ".join(f"{counts[c]:>12}" for c in COLUMNS))
        for c in COLUMNS:
            total[c] += counts[c]
    lines.append(f"{'all':<{width}}  {len(results):>5}  " + "  ".join(f"{total[c]:>12}" for c in COLUMNS))
    return "\n".join(lines)


def picture(path, out, label):
    if not os.path.exists(os.path.join(out, path)):
        return f"<td class=none>{label}: none</td>"
    return f'<td><a href="{html.escape(path)}"><img src="{html.escape(path)}" alt="{label}"></a></td>'


def page(results, out, note):
    rows = summary(results)
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>Corpus run</title><style>",
             "body{font-family:sans-serif} table{border-collapse:collapse} td,th{border:1px solid #ccc;"
             "padding:4px;vertical-align:top} img{max-width:320px;max-height:320px;image-rendering:pixelated;"
             "background:#eee} .right{background:#dfd} .wrong{background:#fdd} .refused{background:#ffd}"
             ".failed{background:#f99} .no-ref{background:#eee} td.none{color:#888}</style></head><body>",
             "<h1>Corpus run</h1>", f"<p>{html.escape(note)}</p>", "<h2>Summary</h2><table><tr><th>corpus</th>"
             "<th>tried</th>" + "".join(f"<th>{HEADINGS[c]}</th>" for c in COLUMNS) + "</tr>"]
    for group, counts, tried in rows:
        parts.append(f"<tr><td><a href='#{html.escape(group)}'>{html.escape(group)}</a></td><td>{tried}</td>" +
                     "".join(f"<td>{counts[c]}</td>" for c in COLUMNS) + "</tr>")
    parts.append("</table><p>Wrong size: of the files drawn wrong, those whose natural size is already not "
                 "the reference's. Measure: see scripts/corpus/measure.py and the README's corpus section.</p>")
    for group, _, _ in rows:
        parts.append(f"<h2 id='{html.escape(group)}'>{html.escape(group)}</h2><table><tr><th>file</th>"
                     "<th>verdict</th><th>ours</th><th>reference</th><th>difference</th></tr>")
        for r in (r for r in results if r["group"] == group):
            detail = [HEADINGS[r["class"]]]
            if "share" in r:
                detail.append(f"{100 * r['share']:.2f} % of pixels differ")
                detail.append(f"size {r['ours_size'][0]}x{r['ours_size'][1]} against "
                              f"{r['ref_size'][0]}x{r['ref_size'][1]}" + ("" if r["size_ok"] else " (wrong size)"))
            elif "natural" in r:
                detail.append(f"size {r['natural'][0]}x{r['natural'][1]}")
            if "message" in r:
                detail.append(r["message"])
            parts.append(f"<tr class='{r['class']}'><td>{html.escape(os.path.basename(r['rel']))}</td><td>" +
                         "<br>".join(html.escape(d) for d in detail) + "</td>" +
                         picture(r["work"] + "/ours.png", out, "ours") + picture(r["work"] + "/ref.png", out, "reference") +
                         picture(r["work"] + "/diff.png", out, "difference") + "</tr>")
        parts.append("</table>")
    parts.append("</body></html>")
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tool", required=True, help="sldtool to run")
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--refs", required=True, help="folder of references made by corpus.sh --references")
    ap.add_argument("--clips", help="folder of the generated clips")
    ap.add_argument("--only", action="append", help="only files whose path holds this text")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--note", default="", help="a line for the top of the page")
    a = ap.parse_args()
    found = corpus_cases.find_cases(a.corpus, a.clips, a.refs, a.only)
    if not found:
        print("corpus.py: no corpus file matches", file=sys.stderr)
        return 1
    os.makedirs(a.out, exist_ok=True)
    started = time.monotonic()
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda c: run_case(a.tool, c, a.out, a.refs), found))
    with open(os.path.join(a.out, "results.json"), "w") as f:
        json.dump(results, f, indent=1)
    elapsed = time.monotonic() - started
    page(results, a.out, f"{a.note}; {len(results)} files drawn and compared in {elapsed:.0f} s by {a.jobs} jobs")
    print(summary_text(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
