#pragma once
// A forma de um arquivo de fora antes de qualquer leitura: o texto inteiro
// segue o schema oficial do tipo, do invólucro e da versão do leiaute que ele
// diz, com os schemas que o programa leva consigo ("Schemas", ao lado do
// programa; nada vem da rede). Só depois disso a importação lê algum dado.
#include "fiscal/engine/DoxDFeFormas.h"

#include <QString>

// Vazio quando o texto é, inteiro e conforme o schema oficial, uma das formas
// em que um documento do tipo chega num arquivo: o documento processado
// ("nfeProc", "cteProc", "cteOSProc", "mdfeProc"...), o documento assinado
// sozinho ("NFe", "CTe"...) ou o evento processado ("procEventoNFe"...).
// Senão, o motivo em português (nunca vazio), que diz o que foi achado: a raiz que
// não é de nenhuma forma do tipo, o namespace dela, a versão do leiaute sem
// schema no programa, ou o elemento que o schema não permite.
QString ConfereFormaOficial(const QString& texto, TTipoArquivoDFe tipo);

