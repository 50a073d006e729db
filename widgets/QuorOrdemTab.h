#pragma once
// Ordem do Tab em ordem de leitura quando os blocos de uma tela foram criados
// em outra ordem que a da posição deles.
#include <QList>

class QWidget;

// Encadeia o Tab pelos blocos na ordem dada e, dentro de cada bloco, pelos
// controles na ordem em que o arranjo dele os põe na tela (a grade e o
// formulário linha a linha, da esquerda para a direita), seja qual for a
// ordem em que foram criados.
// O último controle do último bloco segue para onde o Tab já ia depois dele.
void EncadeiaTab(const QList<QWidget*>& blocos);
