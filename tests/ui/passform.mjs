// For the page tests: what of the page does not fit its window, found in the page itself. Every
// fault is one line of text that names the element and its measures; an empty list means the page
// fits.

// Runs in the page (pass it to `seite.evaluate`). It looks at every element that takes space:
// - content wider than its box (a text cut inside its control), unless the element cuts it by
//   design with an ellipsis;
// - an element of the main area past the main area's right edge, or any element past the window's;
// - a sideways scroll bar on any element;
// - a menu narrower than its longest choice;
// - a choice group on more than one row, and a button whose text wraps onto a second line;
// - a word of the toast broken over two lines.
export function passformFehler() {
  const fehler = [];
  const fenster = document.documentElement.clientWidth;
  const haupt = document.getElementById("haupt");
  const hauptRechts = haupt.getBoundingClientRect().left + haupt.clientLeft + haupt.clientWidth;

  const name = (el) => {
    let n = el.tagName.toLowerCase();
    if (el.id) n += "#" + el.id;
    for (const k of el.classList) n += "." + k;
    for (const a of el.attributes) if (a.name.startsWith("data-")) n += `[${a.name}=${a.value}]`;
    const text = (el.textContent ?? "").trim().replace(/\s+/g, " ");
    return text ? `${n} "${text.slice(0, 40)}"` : n;
  };
  const sichtbar = (el) => {
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden";
  };
  // The lines a piece of text takes: its rectangles' distinct tops, half a line apart.
  const zeilen = (rechtecke) => {
    const tops = [];
    for (const r of rechtecke) {
      if (r.width < 0.5) continue;
      if (!tops.some((t) => Math.abs(t - r.top) < r.height / 2)) tops.push(r.top);
    }
    return tops.length;
  };
  const textZeilen = (el) => {
    const bereich = document.createRange();
    bereich.selectNodeContents(el);
    return zeilen(bereich.getClientRects());
  };

  for (const el of document.querySelectorAll("body *")) {
    if (el instanceof SVGElement && !(el instanceof SVGSVGElement)) continue;
    if (!sichtbar(el)) continue;
    const stil = getComputedStyle(el);
    const r = el.getBoundingClientRect();
    if (haupt.contains(el) && el !== haupt && r.right > hauptRechts + 0.5)
      fehler.push(
        `past the main area's right edge by ${(r.right - hauptRechts).toFixed(1)} px: ${name(el)}`,
      );
    else if (r.right > fenster + 0.5)
      fehler.push(
        `past the window's right edge by ${(r.right - fenster).toFixed(1)} px: ${name(el)}`,
      );
    if (
      el instanceof SVGElement ||
      (stil.display.startsWith("inline") &&
        stil.display !== "inline-block" &&
        stil.display !== "inline-flex" &&
        stil.display !== "inline-grid")
    )
      continue;
    const breiter = el.scrollWidth - el.clientWidth;
    if (breiter > 1) {
      if (["auto", "scroll"].includes(stil.overflowX))
        fehler.push(`sideways scroll bar (${el.scrollWidth} in ${el.clientWidth} px): ${name(el)}`);
      else if (stil.textOverflow !== "ellipsis")
        fehler.push(
          `content wider than its box (${el.scrollWidth} in ${el.clientWidth} px): ${name(el)}`,
        );
    }
  }
  const seite = document.scrollingElement;
  if (seite.scrollWidth > seite.clientWidth)
    fehler.push(`the page scrolls sideways (${seite.scrollWidth} in ${seite.clientWidth} px)`);

  // A menu sized by its own longest choice is as wide as a copy of it without any width rules.
  for (const menue of document.querySelectorAll("select")) {
    if (!sichtbar(menue)) continue;
    const frei = menue.cloneNode(true);
    frei.style.cssText =
      "position: absolute; visibility: hidden; width: auto; min-width: 0; max-width: none; flex: none";
    menue.after(frei);
    const noetig = frei.getBoundingClientRect().width;
    frei.remove();
    const breite = menue.getBoundingClientRect().width;
    if (breite + 0.5 < noetig)
      fehler.push(
        `menu narrower than its longest choice (${breite.toFixed(1)} of ${noetig.toFixed(1)} px): ${name(menue)}`,
      );
  }

  // The segmented choices (not the card grids, which are rows of cards by design).
  for (const gruppe of document.querySelectorAll(
    '.wahl, .modus, [role="radiogroup"]:not(.szenarien):not(.stufen)',
  )) {
    if (!sichtbar(gruppe)) continue;
    const teile = [...gruppe.children].filter(sichtbar);
    if (zeilen(teile.map((t) => t.getBoundingClientRect())) > 1)
      fehler.push(`choice on more than one row: ${name(gruppe)}`);
  }
  for (const knopf of document.querySelectorAll("button:not(.karte):not(.stufe)")) {
    if (sichtbar(knopf) && textZeilen(knopf) > 1)
      fehler.push(`button text on ${textZeilen(knopf)} lines: ${name(knopf)}`);
  }

  // The toast: two letters next to each other on different lines are a broken word.
  const toast = document.getElementById("meldung");
  if (toast.classList.contains("da")) {
    const gang = document.createTreeWalker(toast, NodeFilter.SHOW_TEXT);
    const zeichen = [];
    for (let knoten = gang.nextNode(); knoten; knoten = gang.nextNode()) {
      for (let i = 0; i < knoten.data.length; i++) {
        const bereich = document.createRange();
        bereich.setStart(knoten, i);
        bereich.setEnd(knoten, i + 1);
        const rechteck = [...bereich.getClientRects()].find((x) => x.width > 0);
        zeichen.push({ z: knoten.data[i], oben: rechteck?.top });
      }
    }
    for (let i = 1; i < zeichen.length; i++) {
      const [a, b] = [zeichen[i - 1], zeichen[i]];
      if (/\s/.test(a.z) || /\s/.test(b.z) || a.oben === undefined || b.oben === undefined)
        continue;
      if (Math.abs(a.oben - b.oben) > 2) {
        const text = zeichen.map((x) => x.z).join("");
        fehler.push(`toast breaks a word after "${text.slice(Math.max(0, i - 12), i)}"`);
      }
    }
  }
  return fehler;
}
