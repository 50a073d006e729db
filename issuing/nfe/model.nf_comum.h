#pragma once
// Partes comuns dos modelos da NF: o avanço do contador de números de um
// modelo. O aviso com o local, desfazer e lançar o erro do banco e a hora do
// estado são de todos os documentos (issuing/documento/model.documento_base.h)
// e ficam aqui também pelos nomes de sempre.
#include "issuing/documento/model.documento_base.h"

#include <QString>

namespace NFComum {

// Aviso do Tools com o título "classe - método: Linha: n".
inline void AvisoNF(const QString& classe, const QString& metodo, int linha, const QString& mensagem)
{
    DocumentoComum::Aviso(classe, metodo, linha, mensagem);
}
using DocumentoComum::AgoraNaUFDaEmpresa;
using DocumentoComum::Falha;
using DocumentoComum::FalhaNaTransacao;
using DocumentoComum::PoeAgoraNaUF;

// O próximo número do modelo passa a ser pelo menos `proximo`: a linha do
// CONFIG só sobe (nunca volta atrás, mesmo que outra estação a tenha avançado
// nesse meio tempo) e a memória do Config fica com o valor do banco. Num banco
// sem a linha, ela é criada com `proximo`. Conexão e transação próprias;
// lança no erro do banco.
void AtualizaContadorNF(int modelo, int proximo);
// Depois de confirmar uma nota nova cujo número veio da reserva do contador:
// a própria reserva já deixou o contador do banco em numero + 1, na mesma
// transação da nota; só a memória acompanha (sem outra conexão nem outra
// confirmação).
void LembraContadorNF(int modelo, int proximo);

} // namespace NFComum
