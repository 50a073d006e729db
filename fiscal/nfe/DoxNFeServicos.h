#pragma once
// Tabela de serviços da NF-e e da NFC-e embutida no programa (o recurso
// "DoxNFeServicos"), usada quando não há o arquivo DoxNFeServicos.ini na
// pasta do programa. Gerada por scripts/gera-servicos-nfe.py a partir da
// lista oficial dos endereços dos web services.
#include <QByteArray>

// O texto INI da tabela, em UTF-8.
QByteArray DoxNFeServicosIni();
