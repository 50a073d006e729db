#pragma once
// Tabela de serviços do CT-e embutida no programa (o recurso
// "DoxCTeServicos"), usada quando não há o arquivo DoxCTeServicos.ini na
// pasta do programa: SP e os estados atendidos pela SVRS, as autorizadoras
// virtuais (SVC-RS, SVC-SP) e o ambiente nacional (AN).
#include <QByteArray>

namespace cte {

// O texto INI da tabela, em UTF-8.
QByteArray DoxCTeServicosIni();

} // namespace cte
