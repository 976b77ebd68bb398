#pragma once

// Every screen area registers the pages its frames open by class name.
void RegisterProgramPages();
