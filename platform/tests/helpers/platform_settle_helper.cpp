// For tests: settles in a process of its own, as another program does at
// its start. Reads folder paths from its standard input, one a line; for
// each it settles the notes in that folder (platform::SettleExchangeNotes)
// and writes the English line of each record, then "end", to its standard
// output. Ends at the end of its input.
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/exchange_file.h"

int main() {
    std::string folder;
    while (std::getline(std::cin, folder)) {
        std::vector<std::string> said;
        platform::SettleExchangeNotes(folder, false, &said);
        for (const std::string& line : said) std::cout << line << "\n";
        std::cout << "end" << std::endl;
    }
    return 0;
}
