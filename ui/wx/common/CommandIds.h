#pragma once

// The program's command numbers and the toolkit's window ids. The toolkit takes menu ids only below
// 0x7FFF and keeps 5000 to 5999 for its stock commands, while the program's numbers reach 57665:
// every number is mapped to an id of its own through the menu resources' names ("ID" and the
// number).

// The toolkit id of a command number.
int ToWxId(unsigned command);
// The command number of a toolkit id; 0 when the id is none of the program's commands.
unsigned FromWxId(int id);
