#pragma once
// Visualização dos relatórios prontos numa janela (só para as telas).
#include "platform/RelatorioBandas.h"

class QWidget;

// Visualização modal: página inteira, zoom, imprimir e fechar.
void VisualizaRelatorio(const TRelatorioPreparado& relatorio, QWidget* pai = nullptr);
