#pragma once
// Tabela de serviços do CT-e embutida no programa (o recurso
// "DoxCTeServicos"), gerada por scripts/gera-servicos-cte.py: as autorizadoras
// de SP, MG, MS, MT e PR, a SVRS (os demais estados), as virtuais (SVC-RS,
// SVC-SP) e o ambiente nacional (AN). A chave "SOAP=1.1" marca a autorizadora
// que fala SOAP 1.1. O arquivo DoxCTeServicos.ini da instalação, quando
// existe, troca ou acrescenta seções e chaves.
#include <QByteArray>

namespace cte {

// O texto INI da tabela, em UTF-8.
QByteArray DoxCTeServicosIni();

} // namespace cte
