// Keeping the focus across a redraw: a region's markup is replaced as a whole, which would drop
// the focus to the page's body, so the next Tab would start at the top again.

// How to find the element again in the new markup: its tag with the id and data attributes that
// name it, or else its place below the region.
function wiederfinden(region, el) {
  const merkmale = [...el.attributes].filter((a) => a.name === "id" || a.name.startsWith("data-"));
  if (merkmale.length > 0)
    return el.localName + merkmale.map((a) => `[${a.name}="${CSS.escape(a.value)}"]`).join("");
  const weg = [];
  for (let k = el; k !== region; k = k.parentElement)
    weg.unshift(`${k.localName}:nth-child(${[...k.parentElement.children].indexOf(k) + 1})`);
  return ":scope > " + weg.join(" > ");
}

// Runs `zeichnen`, which redraws `region`. When the focus was inside it and got lost, it goes
// back to the same element (one kept across the redraw, like the player, or its new copy), else
// to the first element `ersatz` finds in the region.
export function fokusHalten(region, zeichnen, ersatz) {
  const el = document.activeElement;
  const drin = el !== null && el !== region && region.contains(el);
  const wahl = drin ? wiederfinden(region, el) : null;
  zeichnen();
  if (!drin || document.activeElement === el) return;
  if (document.activeElement !== null && document.activeElement !== document.body) return;
  const kandidaten = [el.isConnected ? el : null, region.querySelector(wahl)];
  if (ersatz) kandidaten.push(region.querySelector(ersatz));
  for (const ziel of kandidaten) {
    ziel?.focus({ preventScroll: true });
    if (ziel && document.activeElement === ziel) return;
  }
}
