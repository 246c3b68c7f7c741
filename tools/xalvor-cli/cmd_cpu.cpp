// xalvor-cli cpu --board B --player-colour P --strength S [--random N1,N2,...]
// Runs one CPU move on board B (player colour P: 1 yellow, 2 red; strength S:
// 1 easy .. 4 expert) and prints "column C" and the seven forbidden flags
// after the move. --random gives the numbers the random step draws, in order;
// without it the platform's uniform source is used.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "board/BoardText.h"
#include "cpu/AdversaireAuto.h"
#include "platform/system/Random.h"

namespace {

// Records the column the CPU drops into. It stays 0 if TombeColonne is never called, which Cpu
// checks after the move.
struct Hote : xalvor::CpuHost {
  void TombeColonne(int c) override { colonne = c; }
  int colonne = 0;
};

// Used when --random is absent.
struct SourcePlateforme : xalvor::RandomSource {
  uint32_t uniform32() override { return platform::uniform32(); }
};

// Splits at commas and appends each piece to out. A piece must be non-empty and parse entirely as
// a decimal uint32, and from_chars rejects values above 4294967295. So "3,17" gives {3,17}, while
// "3,,4" or "3," fail on the empty piece.
bool Nombres(const std::string& texte, std::vector<uint32_t>& out, std::string& error) {
  size_t debut = 0;
  while (true) {
    // find gives npos for the last piece, and min turns that into the end of the text.
    const size_t fin = std::min(texte.find(',', debut), texte.size());
    const char* p = texte.data() + debut;
    const char* q = texte.data() + fin;
    uint32_t n = 0;
    const auto [ptr, ec] = std::from_chars(p, q, n);
    if (p == q || ec != std::errc() || ptr != q) {
      error =
          "cpu: --random '" + texte + "' is not a comma-separated list of numbers 0..4294967295";
      return false;
    }
    out.push_back(n);
    if (fin == texte.size()) return true;
    debut = fin + 1;
  }
}

int Cpu(const std::vector<std::string>& args) {
  // Arguments are read as flag-value pairs, so only even positions are checked as flag names.
  for (size_t i = 0; i < args.size(); i += 2) {
    if (args[i] != "--board" && args[i] != "--player-colour" && args[i] != "--strength" &&
        args[i] != "--random") {
      return xcli::fail("cpu: unknown argument '" + args[i] + "'");
    }
  }
  std::string board, colour, strength, random, error;
  if (!xcli::option(args, "--board", board, error))
    return xcli::fail("cpu: " + (error.empty() ? std::string("missing --board B") : error));
  if (!xcli::option(args, "--player-colour", colour, error))
    return xcli::fail("cpu: " + (error.empty() ? std::string("missing --player-colour P") : error));
  if (!xcli::option(args, "--strength", strength, error))
    return xcli::fail("cpu: " + (error.empty() ? std::string("missing --strength S") : error));
  // Because --random is optional, error is set only when the flag ends the list without a value.
  const bool fixe = xcli::option(args, "--random", random, error);
  if (!error.empty()) return xcli::fail("cpu: " + error);

  xalvor::Grille grille;
  if (!xalvor::ParseBoardText(board, grille, error)) return xcli::fail("cpu: " + error);
  if (colour != "1" && colour != "2")
    return xcli::fail("cpu: player colour '" + colour + "' is not 1 (yellow) or 2 (red)");
  // Exactly one character from '1' to '4'; subtracting '0' below turns it into the number.
  if (strength.size() != 1 || strength[0] < '1' || strength[0] > '4')
    return xcli::fail("cpu: strength '" + strength + "' is not 1, 2, 3 or 4");
  std::vector<uint32_t> nombres;
  if (fixe && !Nombres(random, nombres, error)) return xcli::fail(error);

  bool place = false;
  // A column counts as having room while its height is under 6.
  for (int c = 1; c <= xalvor::kColonnes; ++c) place = place || grille.HauteurColonne(c) < 6;
  if (grille.NombreJetons >= xalvor::kCases || !place)
    return xcli::fail("cpu: the board is full, no column has room");

  // With no --random the list is empty and plateforme is used instead.
  xalvor::FixedRandom suite(nombres);
  SourcePlateforme plateforme;
  xalvor::RandomSource& alea = fixe ? static_cast<xalvor::RandomSource&>(suite) : plateforme;
  xalvor::EtatCpu etat;
  Hote hote;
  xalvor::AdversaireAuto(grille, strength[0] - '0', colour[0] - '0', etat, hote, alea);
  if (hote.colonne == 0) return xcli::fail("cpu: no column was played");

  std::printf("column %d\nforbidden", hote.colonne);
  // The forbidden flags for columns 1 to kColonnes, read from etat after the move.
  for (int c = 1; c <= xalvor::kColonnes; ++c) std::printf(" %d", etat.InterdictionColonne(c));
  std::printf("\n");
  return 0;
}

}  // namespace

XALVOR_CLI_COMMAND("cpu", Cpu);
