#pragma once

// The commands, each given the parsed command line and the store opened on
// its folder. Each returns its exit status, or throws CliError; what it
// changed before a failure it has said on stdout first.

#include "cli/Arguments.h"
#include "cli/Session.h"

// ReadCommands.cpp
int List(const Arguments &arguments, Session &session);
int Show(const Arguments &arguments, Session &session);
int Active(const Arguments &arguments, Session &session);

// WriteCommands.cpp
int Add(const Arguments &arguments, Session &session);
int Edit(const Arguments &arguments, Session &session);
int Delete(const Arguments &arguments, Session &session);
int Activate(const Arguments &arguments, Session &session);

// BundleCommands.cpp
int Export(const Arguments &arguments, Session &session);
int Import(const Arguments &arguments, Session &session);

// ApplyCommand.cpp
int Apply(const Arguments &arguments, Session &session);
