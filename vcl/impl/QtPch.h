#pragma once
// Precompiled for every Qt-using target of the layer.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <functional>
#include <memory>
#include <string>
#include <vector>
