#pragma once
// Apresentador dos diálogos com as janelas do Qt (caixas de mensagem, janelas
// de entrada, seletores de arquivo, calendário e calculadora). Esta biblioteca
// o registra como apresentador padrão ao carregar.
#include "data/QuorApresentador.h"

#include <memory>

std::shared_ptr<IApresentadorDialogos> NovoApresentadorQt();
