// The prompt and the console title.
#pragma once

/// Show the prompt for the next typed line.
void ShowPrompt();
