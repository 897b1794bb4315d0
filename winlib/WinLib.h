// Everything of our class library in one include.
#pragma once

#include "AfxTypes.h"
#include "Strings.h"
#include "Files.h"
#include "Window.h"
#include "Gdi.h"
#include "Controls.h"
#include "Bars.h"
#include "Dialogs.h"
#include "Threads.h"
#include "App.h"
#include "Frame.h"
