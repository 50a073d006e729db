#pragma once
// Tabela de serviços do MDF-e embutida no programa (o recurso
// "DoxMDFeServicos"), usada quando não há o arquivo DoxMDFeServicos.ini na
// pasta do programa. Todos os estados usam o ambiente compartilhado da SVRS.
#include <QByteArray>

namespace mdfe {

// O texto INI da tabela, em UTF-8.
QByteArray DoxMDFeServicosIni();

} // namespace mdfe
