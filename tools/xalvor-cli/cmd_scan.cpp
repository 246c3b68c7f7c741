// xalvor-cli scan --board B --colour C
// Runs the win scan for colour C (1 yellow, 2 red) on board B and prints the
// winning-run record: one line per direction, "NAME ROW COLUMN LENGTH".
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "board/BoardText.h"
#include "board/VerificationFin.h"

namespace {

// The board is parsed before the colour is checked, so a bad board is reported first.
int Scan(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); i += 2) {
    if (args[i] != "--board" && args[i] != "--colour") {
      return xcli::fail("scan: unknown argument '" + args[i] + "'");
    }
  }
  std::string board, colour, error;
  if (!xcli::option(args, "--board", board, error)) {
    return xcli::fail("scan: " + (error.empty() ? std::string("missing --board B") : error));
  }
  if (!xcli::option(args, "--colour", colour, error)) {
    return xcli::fail("scan: " + (error.empty() ? std::string("missing --colour C") : error));
  }

  xalvor::Grille grille;
  if (!xalvor::ParseBoardText(board, grille, error)) return xcli::fail("scan: " + error);
  if (colour != "1" && colour != "2") {
    return xcli::fail("scan: colour '" + colour + "' is not 1 (yellow) or 2 (red)");
  }

  xalvor::Combinaisons rec;
  // "1" selects kJaune; only "2" can reach the other branch.
  xalvor::VerificationFin(grille, colour == "1" ? xalvor::kJaune : xalvor::kRouge, rec);
  // Fields are printed as VerificationFin left them. "rising" prints the DiagonaleBas fields and
  // "falling" the DiagonaleHaut ones.
  std::printf("vertical %d %d %d\n", rec.RangeeVerticale, rec.ColonneVerticale,
              rec.CombinaisonVerticale);
  std::printf("horizontal %d %d %d\n", rec.RangeeHorizontale, rec.ColonneHorizontale,
              rec.CombinaisonHorizontale);
  std::printf("rising %d %d %d\n", rec.RangeeDiagonaleBas, rec.ColonneDiagonaleBas,
              rec.CombinaisonDiagonaleBas);
  std::printf("falling %d %d %d\n", rec.RangeeDiagonaleHaut, rec.ColonneDiagonaleHaut,
              rec.CombinaisonDiagonaleHaut);
  return 0;
}

}  // namespace

XALVOR_CLI_COMMAND("scan", Scan);
