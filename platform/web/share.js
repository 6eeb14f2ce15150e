// Replays as links, loaded only when one is opened or shared: the page's own
// address with "#r=", the script's bytes in raw DEFLATE (the browser's own
// CompressionStream) and base64url without padding, and "&t=TICK" to open it
// paused there. The fragment never reaches a server nor the offline worker,
// so a link plays offline as well. A bad link is said in the desktop's own
// words (platform/link/link.h); its bytes are only ever read as a script.

// The largest script, as everywhere: unpacking stops past it.
const LARGEST = 16 * 1024 * 1024;
// Fed to the inflater a piece at a time, so that a bomb grows no further
// than a piece's worth past the limit before it is stopped.
const PIECE = 1024;
const Tr = window.pukonboTr;  // page.js's: our words in the player's language
const words = {
  notALink: () => Tr("not a replay link: it has no #r="),
  badBase64: () => Tr("bad replay link: it is not base64url after #r="),
  truncated: () => Tr("bad replay link: it is cut short"),
  badDeflate: () => Tr("bad replay link: its data is not DEFLATE"),
  bomb: () => Tr("bad replay link: it unpacks to more than 16 MB"),
  cannotOpen: () => Tr("this browser cannot open replay links: it has no DecompressionStream"),
};

// As the desktop shows a part of a link in its words: at most 40
// characters, "..." after a longer one, a backslash doubled. (The address
// bar's fragment holds no control characters: the browser escapes them.)
function printable(text) {
  const shown = text.slice(0, 40).replace(/\\/g, "\\\\");
  return text.length > 40 ? shown + "..." : shown;
}

// Whether an address holds a replay link.
export const isLink = (address) => address.includes("#r=");

// Reads a link: { bytes, tick } (tick -1 when it has no &t=), or { error }.
export async function readLink(address) {
  const start = address.indexOf("#r=");
  if (start < 0) return { error: words.notALink() };
  const text = address.slice(start + 3);
  const amp = text.indexOf("&");
  const data = amp < 0 ? text : text.slice(0, amp);
  if (!/^[A-Za-z0-9_-]*$/.test(data)) return { error: words.badBase64() };
  // One character alone holds no whole byte: the link lost its end.
  if (data.length % 4 === 1) return { error: words.truncated() };
  let tick = -1;
  // Part by part, as the desktop reads them: a lone "&" at the end is none.
  for (let rest = amp < 0 ? "" : text.slice(amp + 1); rest !== "";) {
    const end = rest.indexOf("&");
    const part = end < 0 ? rest : rest.slice(0, end);
    rest = end < 0 ? "" : rest.slice(end + 1);
    if (!part.startsWith("t=")) return { error: Tr("bad replay link: unknown part '%s'", printable(part)) };
    const n = part.slice(2);
    if (!/^\d{1,18}$/.test(n)) return { error: Tr("bad replay link: &t= takes a tick, not '%s'", printable(n)) };
    tick = Number(n);
  }
  if (typeof DecompressionStream !== "function") return { error: words.cannotOpen() };
  const binary = atob(data.replace(/-/g, "+").replace(/_/g, "/"));
  const packed = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) packed[i] = binary.charCodeAt(i);
  const unpacked = await inflate(packed);
  return unpacked.error ? unpacked : { bytes: unpacked.bytes, tick };
}

// Unpacks raw DEFLATE, chunk by chunk, stopping past the limit. The engines
// word their errors each their own way: an error before the last piece was
// taken is bad data, one only when the end is asked for is a stream cut short.
async function inflate(packed) {
  if (packed.length === 0) return { error: words.truncated() };
  let stream;
  try {
    stream = new DecompressionStream("deflate-raw");
  } catch (e) {
    return { error: words.cannotOpen() };
  }
  const writer = stream.writable.getWriter(), reader = stream.readable.getReader();
  let taken = false;
  const writing = (async () => {
    for (let at = 0; at < packed.length; at += PIECE) await writer.write(packed.subarray(at, at + PIECE));
    taken = true;
    await writer.close();
  })();
  writing.catch(() => {});
  const chunks = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > LARGEST) {
        reader.cancel().catch(() => {});
        return { error: words.bomb() };
      }
      chunks.push(value);
    }
    await writing;
  } catch (e) {
    return { error: taken ? words.truncated() : words.badDeflate() };
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    bytes.set(c, at);
    at += c.length;
  }
  return { bytes };
}

// The link of a script's bytes, at tick when one is given (>= 0): the
// page's own address with its fragment; null where the browser cannot pack.
export async function makeLink(bytes, tick) {
  if (typeof CompressionStream !== "function") return null;
  const packed = new Uint8Array(await new Response(new Blob([bytes]).stream()
    .pipeThrough(new CompressionStream("deflate-raw"))).arrayBuffer());
  let binary = "";
  for (let at = 0; at < packed.length; at += 0x8000) {
    binary += String.fromCharCode.apply(null, packed.subarray(at, at + 0x8000));
  }
  const data = btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return location.href.split("#")[0] + "#r=" + data + (tick >= 0 ? "&t=" + tick : "");
}

// Hands a script's link to the system's share sheet where there is one, else
// to the clipboard: the words that say what became of it.
export async function share(bytes, tick) {
  const link = await makeLink(bytes, tick);
  if (!link) return Tr("this browser cannot make replay links: it has no CompressionStream");
  if (navigator.share) {
    try {
      await navigator.share({ title: Tr("Pukonbo replay"), url: link });
      return Tr("The replay's link was shared.");
    } catch (e) {
      if (e && e.name === "AbortError") return "";  // the player closed the sheet
    }
  }
  try {
    await navigator.clipboard.writeText(link);
    return Tr("The replay's link is copied: paste it anywhere.");
  } catch (e) {
    // No clipboard here: the link goes into the address bar, to copy there.
    history.replaceState(null, "", link);
    return Tr("The browser would not copy the link: it is in the address bar now.");
  }
}
