#pragma once

namespace duzuraz::zado {
class IZadoHandler;
class IZadoInternal;
class Zado;
}  // namespace duzuraz::zado
