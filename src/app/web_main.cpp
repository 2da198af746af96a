// snarlix in a web page: main() starts the game and returns; the page's animation frames run it.
#include "app/web_shell.h"

int main(int argc, char** argv) {
  return snarlix_app::StartWebGame(snarlix_app::ParseWebOptions(argc, argv));
}
