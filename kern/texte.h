#pragma once
// Every user-visible text of the core, German first, chosen by the language flag when the text
// is made. "{}" marks where a value goes (`einsetzen`).

#include <initializer_list>
#include <string>
#include <string_view>

#include "kern/sprache.h"

namespace zarvik {

struct Textpaar {
  std::string_view deutsch;
  std::string_view english;
};

inline std::string text_waehlen(const Textpaar& paar) {
  return text_waehlen(paar.deutsch, paar.english);
}

// Fills the "{}" of `vorlage` one after the other with `werte`; surplus marks stay.
std::string einsetzen(std::string_view vorlage, std::initializer_list<std::string_view> werte);

namespace texte {

// The one text that is the same in both languages; the page tells a cancellation by it.
inline constexpr std::string_view abgebrochen = "abgebrochen";

// Prefixes of composite messages ("prefix: detail") and plain messages.
inline constexpr Textpaar ffmpeg_startet_nicht{"ffmpeg startet nicht", "ffmpeg won’t start"};
// A failed run whose error output was empty: its exit status, or the signal that ended it.
inline constexpr Textpaar ffmpeg_stumm_status{
    "ffmpeg endete ohne Fehlermeldung mit Status {}.",
    "ffmpeg ended with exit status {} and no error message."};
inline constexpr Textpaar ffmpeg_stumm_signal{
    "ffmpeg wurde ohne Fehlermeldung durch Signal {} beendet.",
    "ffmpeg was ended by signal {} with no error message."};
inline constexpr Textpaar ffprobe_startet_nicht{"ffprobe startet nicht", "ffprobe won’t start"};
inline constexpr Textpaar datei_nicht_lesbar{"Datei nicht lesbar", "File can’t be read"};
inline constexpr Textpaar ffprobe_antwort_kaputt{"ffprobe-Antwort kaputt",
                                                 "Broken ffprobe response"};
inline constexpr Textpaar kein_videobild{"Kein Videobild in der Datei gefunden.",
                                         "No video picture found in the file."};
inline constexpr Textpaar kein_video_mit_bild{"Das ist kein Video mit Bild.",
                                              "That’s not a video with a picture."};
// A tool's one-shot run that hung: the tool's name, its time limit in seconds.
inline constexpr Textpaar keine_antwort{"{} hat in {} s nicht geantwortet und wurde beendet.",
                                        "{} did not answer within {} s and was stopped."};
inline constexpr Textpaar ffmpeg_nicht_gefunden{"ffmpeg nicht gefunden", "ffmpeg not found"};
inline constexpr Textpaar ffmpeg_fehlt_noch{"ffmpeg fehlt noch.", "ffmpeg is still missing."};
inline constexpr Textpaar vlc_startet_nicht{"VLC startet nicht", "VLC won’t start"};
inline constexpr Textpaar zielordner{"Zielordner", "Target folder"};
inline constexpr Textpaar umbenennen{"Umbenennen", "Renaming"};
inline constexpr Textpaar kein_bild{"kein Bild", "no picture"};
inline constexpr Textpaar download_fehlgeschlagen{"Download fehlgeschlagen", "Download failed"};
inline constexpr Textpaar download_abgebrochen{"Download abgebrochen", "Download interrupted"};
inline constexpr Textpaar archiv_kaputt{"Archiv kaputt", "Broken archive"};
inline constexpr Textpaar download_unvollstaendig{"Im Download fehlten ffmpeg oder ffprobe.",
                                                  "The download was missing ffmpeg or ffprobe."};
inline constexpr Textpaar eintrag_zu_gross{"{} im Download ist größer als 512 MiB.",
                                           "{} in the download is larger than 512 MiB."};
// The download is checked against the checksum list published beside it before it is unpacked.
inline constexpr Textpaar pruefsummen_nicht_geladen{"Prüfsummenliste nicht geladen",
                                                    "Checksum list not loaded"};
inline constexpr Textpaar pruefsummen_zu_lang{"länger als 1 MiB", "longer than 1 MiB"};
// The limits of the download: its size in MiB; the bytes in KiB that must come within seconds.
inline constexpr Textpaar download_zu_gross{"Der Download ist größer als {} MiB.",
                                            "The download is larger than {} MiB."};
inline constexpr Textpaar download_stockt{"der Server schickte weniger als {} KiB in {} s",
                                          "the server sent less than {} KiB in {} s"};
inline constexpr Textpaar pruefsumme_fehlt{"Die Prüfsummenliste nennt {} nicht.",
                                           "The checksum list does not name {}."};
inline constexpr Textpaar pruefsumme_falsch{
    "Die Prüfsumme des Downloads stimmt nicht: Die Datei ist beschädigt oder nicht die "
    "veröffentlichte.",
    "The download’s checksum does not match: the file is damaged or not the published one."};
inline constexpr Textpaar arbeitsordner{"Arbeitsordner", "Working folder"};
// A loudness log that the measurement should have written.
inline constexpr Textpaar messdatei_fehlt{"Die Messdatei {} fehlt oder ist nicht lesbar.",
                                          "The measurement file {} is missing or can’t be read."};
inline constexpr Textpaar vmaf_ohne_wert{"VMAF-Messung lieferte keinen Wert",
                                         "VMAF measurement returned no value"};
// Why the machine must not sleep, as the system's list of sleep locks shows it.
inline constexpr Textpaar wach_grund{"Zarvik arbeitet an einem Video",
                                     "Zarvik is working on a video"};
inline constexpr Textpaar spanne_leer{
    "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die Länge "
    "des Videos ist unbekannt.",
    "The chosen section has no length: the start is not before the end, or the video’s length "
    "is unknown."};
// Refusals of values from the page that would name something else than a plain file or job.
inline constexpr Textpaar nur_vorschaudateien{
    "Abspielen geht nur mit Vorschaudateien aus dem Arbeitsordner.",
    "Only preview files from the work folder can be played."};
inline constexpr Textpaar nicht_eigener_ordner{"{} gehört nicht diesem Benutzer",
                                               "{} is not this user's own folder"};
inline constexpr Textpaar pfad_nicht_absolut{"Kein vollständiger Pfad", "Not a full path"};
inline constexpr Textpaar auftrag_ungueltig{"Ungültige Auftragskennung", "Invalid job id"};
// The system would see such a path cut at the NUL: another file than the one named.
inline constexpr Textpaar pfad_mit_nul{"Pfade und Namen dürfen kein NUL-Zeichen enthalten.",
                                       "Paths and names must not contain a NUL character."};
inline constexpr Textpaar zusatz_ungueltig{
    "Der Namenszusatz darf weder „/“ noch ein NUL-Zeichen enthalten.",
    "The name addition must not contain “/” or a NUL character."};
inline constexpr Textpaar kein_freier_name{"Kein freier Name für die Ausgabedatei gefunden.",
                                           "No free name found for the output file."};
// A source cut off or damaged, which ffmpeg reads to its readable end and still calls a success:
// the lengths written and planned, or where a piece of the source stopped and its stated length.
inline constexpr Textpaar ausgabe_zu_kurz{
    "Die Ausgabe ist nur {} s lang statt {} s: Die Quelle ist wohl beschädigt oder abgeschnitten.",
    "The output is only {} s long instead of {} s: the source is probably damaged or cut off."};
inline constexpr Textpaar quelle_zu_kurz{
    "Die Quelle lässt sich ab {} s nicht mehr lesen, angegeben sind {} s: Sie ist wohl beschädigt "
    "oder abgeschnitten.",
    "The source can’t be read beyond {} s of the stated {} s: it is probably damaged or cut off."};
// Numbers from the page outside their ranges (kern/bereiche.h): the bounds, then the value.
inline constexpr Textpaar bildrate_ausserhalb{
    "Eine Bildrate muss 0 (unbekannt) sein oder zwischen {} und {} fps liegen, nicht {}.",
    "A frame rate must be 0 (unknown) or between {} and {} fps, not {}."};
inline constexpr Textpaar zeit_ausserhalb{
    "Eine Zeitangabe muss zwischen {} und {} s liegen, nicht {}.",
    "A time must be between {} and {} s, not {}."};
inline constexpr Textpaar bitrate_ausserhalb{
    "Eine Bitrate muss zwischen {} und {} kbit/s liegen, nicht {}.",
    "A bit rate must be between {} and {} kbit/s, not {}."};
inline constexpr Textpaar kanaele_ausserhalb{
    "Eine Tonspur hat zwischen {} und {} Kanäle, nicht {}.",
    "An audio track has between {} and {} channels, not {}."};
inline constexpr Textpaar bildgroesse_ausserhalb{
    "Eine Bildgröße muss zwischen {} und {} Pixeln liegen, nicht {}.",
    "A picture size must be between {} and {} pixels, not {}."};
inline constexpr Textpaar pegel_ausserhalb{"Ein Pegel muss zwischen {} und {} dB liegen, nicht {}.",
                                           "A level must be between {} and {} dB, not {}."};
inline constexpr Textpaar anteil_ausserhalb{"Ein Anteil muss zwischen {} und {} liegen, nicht {}.",
                                            "A share must be between {} and {}, not {}."};
// Values that make no encode.
inline constexpr Textpaar qualitaet_ausserhalb{"Der Qualitätswert muss zwischen 0 und {} liegen.",
                                               "The quality value must be between 0 and {}."};
inline constexpr Textpaar clip_ohne_laenge{"Intro oder Outro hat keine gültige Länge.",
                                           "The intro or outro has no valid length."};

// The shell's dialogs and its opener. Button labels carry GTK's mnemonic mark "_".
inline constexpr Textpaar knopf_ok{"_OK", "_OK"};
inline constexpr Textpaar knopf_abbrechen{"_Abbrechen", "_Cancel"};
inline constexpr Textpaar knopf_oeffnen{"_Öffnen", "_Open"};
inline constexpr Textpaar knopf_auswaehlen{"_Auswählen", "_Select"};
inline constexpr Textpaar verweis_abgelehnt{
    "Nur Links mit mailto, tel, http oder https lassen sich öffnen.",
    "Only mailto, tel, http and https links can be opened."};
inline constexpr Textpaar verweis_nicht_geoeffnet{"Link nicht geöffnet", "Link not opened"};
inline constexpr Textpaar ordner_nicht_gezeigt{"Ordner nicht geöffnet", "Folder not opened"};

// Steps of the quality search.
inline constexpr Textpaar proben_ausschneiden{"Proben ausschneiden", "Cutting samples"};
inline constexpr Textpaar stufe_testen{"Teste Stufe {} – Probe {}/{}",
                                       "Testing level {} – sample {}/{}"};
inline constexpr Textpaar fertig{"fertig", "done"};

// Hints of the gain suggestion.
inline constexpr Textpaar mikrofon_markieren{"Markiere zuerst eine Spur als Mikrofon.",
                                             "Mark one track as the microphone first."};
inline constexpr Textpaar mikrofon_extrem_leise{
    "Das Mikrofon ist extrem leise aufgenommen – selbst +30 dB reichen kaum. Bitte in OBS lauter "
    "aufnehmen.",
    "The microphone was recorded extremely quietly – even +30 dB is barely enough. Please record "
    "it louder in OBS."};
inline constexpr Textpaar laute_spitzen{
    "Die Aufnahme hat sehr laute Spitzen (z. B. Knallen, Lachen). Damit nichts verzerrt, bleibt "
    "die Mischung etwas leiser als üblich – das Verhältnis Stimme zu Spiel stimmt trotzdem.",
    "The recording has very loud peaks (bangs, laughter). To avoid distortion the mix stays a "
    "little quieter than usual – the balance between voice and game is still right."};
inline constexpr Textpaar stimme_knapp{
    "An manchen Stellen liegt die Stimme nur {} dB über dem Rest – vermutlich sehr laute "
    "Spielszenen. In der Vorschau prüfen.",
    "In some places the voice is only {} dB above the rest – probably very loud game scenes. "
    "Check it in the preview."};

// Titles of the audio tracks of an encode.
inline constexpr Textpaar spur_name{"Spur {}", "Track {}"};
inline constexpr Textpaar ton_name{"Ton", "Audio"};
inline constexpr Textpaar gemischt_name{"Gemischt", "Mixed"};
inline constexpr Textpaar lautstaerken_angepasst{" · Lautstärken angepasst", " · volumes adjusted"};
inline constexpr Textpaar flac_gewaehlt{"FLAC (verlustfrei)", "FLAC (lossless)"};
inline constexpr Textpaar flac_wie_original{"FLAC (verlustfrei, wie Original)",
                                            "FLAC (lossless, like the original)"};
inline constexpr Textpaar uebernommen{"{} (übernommen)", "{} (copied)"};
// The same in both languages.
inline constexpr std::string_view pegel_marke = " · {} dB";
inline constexpr std::string_view aac_rate = "AAC {} kbit/s";

}  // namespace texte

}  // namespace zarvik
