#pragma once
// Apresentador dos diálogos com as janelas do Qt (caixas de mensagem, janelas
// de entrada, seletores de arquivo, calendário e calculadora). Esta biblioteca
// o registra como apresentador padrão ao carregar.
#include "data/QuorApresentador.h"

#include <memory>

std::shared_ptr<IApresentadorDialogos> NovoApresentadorQt();

// Título e texto de uma caixa de mensagem como o usuário os lê. Um título que
// é só o local de quem chamou ("TClasse - metodo: Linha: 12") vai, com a
// mensagem, para o Erros.log; na caixa, o título passa a ser o que vem depois
// do local (" - Título") ou, sem isso, a primeira linha da mensagem. Outros
// títulos ficam como estão.
class QString;
void TituloParaUsuario(QString& titulo, QString& texto);
