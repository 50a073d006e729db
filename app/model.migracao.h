#pragma once
// Migração do sistema antigo: restaura o backup dele como um segundo banco
// (DB_ANTIGO.FDB, na pasta do banco do programa), confere os dois bancos,
// resgata os XMLs autorizados, copia as 13 tabelas de negócio numa transação
// só mantendo os IDs, recalcula o PAGA e o tipo de cada venda, compara os dois
// bancos e escreve o relatório datado.
//
//   auto m = NovoMigracaoModel();
//   m->Progresso(p).Backup(fbk).Relatorio(&linhas);
//   m->RestauraAntigo();
//   const bool ok = m->PreVoo();
//   m->ResgataXMLs();
//   if (ok) { m->Bombeia(); m->PosProcessa(); m->Conferencia(); }
//   m->SalvaRelatorio();   // sempre, por último
//
// Só a Fase 4 (Bombeia) grava no banco do programa, numa transação só: uma
// falha desfaz tudo e o destino fica como estava.
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IQuorProgresso;
class TQuorDB;

class IMigracaoModel {
public:
    virtual ~IMigracaoModel() = default;

    virtual IMigracaoModel& Progresso(std::shared_ptr<IQuorProgresso> progresso) = 0;
    virtual IMigracaoModel& Backup(const QString& arquivo) = 0;
    // Lista que recebe cada linha do relatório (do chamador; pode ser nula).
    virtual IMigracaoModel& Relatorio(QStringList* linhas) = 0;

    // Fase 1: restaura o backup em DB_ANTIGO.FDB; levanta EQuor na falha.
    virtual void RestauraAntigo() = 0;
    // Fase 2: confere o ambiente e os dois bancos; não grava nada.
    virtual bool PreVoo() = 0;
    // Fase 3: grava os XMLs autorizados do banco antigo em XMLs_Antigo.
    virtual void ResgataXMLs() = 0;
    // Fase 4: apaga e copia as 13 tabelas numa transação só; levanta depois
    // de desfazer tudo.
    virtual void Bombeia() = 0;
    // Fase 5: PAGA e tipo de cada venda migrada.
    virtual void PosProcessa() = 0;
    // Fases 6 e 7: conferência lado a lado e o que falta fazer à mão.
    virtual void Conferencia() = 0;
    // Grava o relatório no arquivo datado; nunca levanta.
    virtual void SalvaRelatorio() = 0;

    // Caminhos derivados do banco configurado.
    virtual QString CaminhoAntigo() const = 0;
    virtual QString PastaXMLs() const = 0;
    virtual QString ArquivoRelatorio() const = 0;
    // true depois que a Fase 4 confirmou a cópia.
    virtual bool Confirmado() const = 0;
};

std::shared_ptr<IMigracaoModel> NovoMigracaoModel();

// Ponto de troca dos testes: chamado dentro da transação da Fase 4 depois de
// cada tabela copiada (nome da tabela); uma exceção dele conta como falha da
// cópia. Vazio volta ao normal.
using TGanchoBomba = std::function<void(const QString& tabela)>;
void DefineGanchoBomba(TGanchoBomba gancho);

// Texto do dinheiro no relatório: 2 casas, vírgula decimal e pontos de milhar.
QString FormataValorMigracao(Currency valor);
// Uma lista de nomes em linhas de até 86 caracteres, a primeira começando
// pelo rótulo e as seguintes com o recuo do rótulo ("(nenhuma)" vazia).
QStringList QuebraListaColunas(const QString& rotulo, const QStringList& nomes);
// Pasta de um documento: ano e mês da data, ou, sem data, "20" + os
// caracteres 3-4 da chave e o mês nos caracteres 5-6. Vazio quando a chave não
// tem 44 dígitos.
QString SubpastaDoDoc(const QDate& data, const QString& chave);
